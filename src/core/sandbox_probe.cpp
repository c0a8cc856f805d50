#include "core/sandbox_probe.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "core/engine_runtime.h"
#include "core/glib_ptr.h"
#include "core/line_sink.h"

namespace marzelis {
namespace {

// The first line of what a program wrote, on one line.
std::string first_line(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return "";
  text.remove_prefix(start);
  text = text.substr(0, text.find_first_of("\r\n"));
  return escape_controls(text.substr(0, text.find_last_not_of(" \t") + 1));
}

std::string with_detail(std::string what, std::string_view error_text) {
  const std::string detail = first_line(error_text);
  return detail.empty() ? what : what + ": " + detail;
}

}  // namespace

std::string unconfined_line(std::string_view why) {
  return "The page's web process runs without a sandbox: " + std::string(why) + "\n";
}

std::vector<std::string> sandbox_trial_command(const std::optional<std::string>& bus_folder) {
  std::vector<std::string> command = {std::string(kBwrap),
                                      "--die-with-parent",
                                      "--unshare-uts",
                                      "--unshare-ipc",
                                      "--unshare-pid",
                                      "--unshare-net",
                                      "--ro-bind",
                                      "/",
                                      "/"};
  // The engine binds these into every confined process and ends the program
  // when bwrap cannot find one (a root without /sys mounted, say).
  for (const char* source :
       {"/etc", "/sys/block", "/sys/bus", "/sys/class", "/sys/dev", "/sys/devices"}) {
    command.insert(command.end(), {"--ro-bind", source, source});
  }
  // The proxy's sandbox gets the folder of the bus it serves, again without
  // a fallback.
  if (bus_folder) command.insert(command.end(), {"--bind", *bus_folder, *bus_folder});
  command.insert(command.end(),
                 {"--proc", "/proc", "--dev", "/dev", "--", std::string(kDbusProxy), "--version"});
  return command;
}

std::optional<std::string> bus_socket_folder(std::string_view address) {
  // As the engine reads it: a "unix:" address, its first "path=" up to the
  // next ",".
  constexpr std::string_view kPathKey = "path=";
  if (!address.starts_with("unix:")) return std::nullopt;
  const std::size_t key = address.find(kPathKey);
  if (key == std::string_view::npos) return std::nullopt;
  const std::size_t start = key + kPathKey.size();
  const std::string_view path = address.substr(start, address.find(',', start) - start);
  const GCharPtr folder(g_path_get_dirname(std::string(path).c_str()));
  return std::string(folder.get());
}

std::optional<std::string> launch_folder_write_error(const std::string& folder) {
  std::string name = folder + "/.launch-folder-write-XXXXXX";
  const int fd = g_mkstemp(name.data());
  if (fd == -1) return g_strerror(errno);
  g_unlink(name.c_str());
  const std::vector<char> block(kLaunchFolderWriteBytes);
  std::size_t written = 0;
  int error = 0;
  while (written < block.size() && error == 0) {
    const ssize_t n = write(fd, block.data() + written, block.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else if (n == 0) {
      error = ENOSPC;
    } else if (errno != EINTR) {
      error = errno;
    }
  }
  // Some file systems tell of a full disk or a quota only when the file is
  // closed.
  if (close(fd) == -1 && error == 0) error = errno;
  if (error != 0) return g_strerror(error);
  return std::nullopt;
}

SandboxSystem this_system() {
  // The engine reads the bus's address from the same variable when it starts
  // the proxy; asking GLib for the session bus would start one.
  const char* bus_address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  return {[](std::string_view path) {
            const std::string file(path);
            return g_file_test(file.c_str(), G_FILE_TEST_IS_REGULAR) &&
                   g_file_test(file.c_str(), G_FILE_TEST_IS_EXECUTABLE);
          },
          // Where the engine writes its launch files: the user's runtime
          // folder, or where that is not set, GLib's stand-in for it, the
          // user's cache folder; in the program's own folder there when it
          // has one, which is on the same file system.
          user_runtime_folder(), launch_folder_write_error,
          bus_address ? bus_socket_folder(bus_address) : std::nullopt,
          [](const std::vector<std::string>& argv) { return run_with_limit(argv, kTrialLimit); }};
}

std::optional<std::string> sandbox_refusal(const SandboxSystem& system) {
  for (const std::string_view program : {kBwrap, kDbusProxy}) {
    if (!system.executable(program)) {
      return unconfined_line(std::string(program) + " is missing or not executable");
    }
  }
  if (const auto error = system.write_error(system.launch_folder)) {
    return unconfined_line("its launch files cannot be written in " +
                           escape_controls(system.launch_folder) + ": " + *error);
  }
  const RunEnd end = system.run(sandbox_trial_command(system.bus_folder));
  if (end.kind == RunEnd::Kind::exited && end.code == 0) return std::nullopt;
  const std::string trial = "a trial run of " + std::string(kBwrap);
  std::string why;
  switch (end.kind) {
    case RunEnd::Kind::exited:
      why = with_detail(trial + " failed with exit status " + std::to_string(end.code),
                        end.error_text);
      break;
    case RunEnd::Kind::signalled:
      why = trial + " was ended by signal " + std::to_string(end.code);
      break;
    case RunEnd::Kind::timed_out:
      why = trial + " did not end within " + std::to_string(kTrialLimit.count()) + " ms";
      break;
    case RunEnd::Kind::not_started:
      why = with_detail(trial + " did not start", end.error_text);
      break;
  }
  return unconfined_line(why);
}

}  // namespace marzelis

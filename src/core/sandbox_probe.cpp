#include "core/sandbox_probe.h"

#include <glib.h>

#include <cstddef>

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

std::string unconfined_line(std::string_view why) {
  return "The page's web process runs without a sandbox: " + std::string(why) + "\n";
}

}  // namespace

std::vector<std::string> sandbox_trial_command() {
  return {std::string(kBwrap),
          "--die-with-parent",
          "--unshare-uts",
          "--unshare-ipc",
          "--unshare-pid",
          "--unshare-net",
          "--ro-bind",
          "/",
          "/",
          "--proc",
          "/proc",
          "--dev",
          "/dev",
          "--",
          std::string(kDbusProxy),
          "--version"};
}

SandboxSystem this_system() {
  return {[](std::string_view path) {
            const std::string file(path);
            return g_file_test(file.c_str(), G_FILE_TEST_IS_REGULAR) &&
                   g_file_test(file.c_str(), G_FILE_TEST_IS_EXECUTABLE);
          },
          [](const std::vector<std::string>& argv) { return run_with_limit(argv, kTrialLimit); }};
}

std::optional<std::string> sandbox_refusal(const SandboxSystem& system) {
  for (const std::string_view program : {kBwrap, kDbusProxy}) {
    if (!system.executable(program)) {
      return unconfined_line(std::string(program) + " is missing or not executable");
    }
  }
  const RunEnd end = system.run(sandbox_trial_command());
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

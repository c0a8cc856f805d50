#include "core/sandbox_probe.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/glib_ptr.h"

namespace marzelis {
namespace {

constexpr const char* kLaunchFolder = "/run/user/1000";

struct System {
  const char* name;
  std::set<std::string_view> executables;
  std::optional<std::string> write_error = std::nullopt;  // what writing in the launch folder gives
  RunEnd trial = {};
  std::optional<std::string> line = std::nullopt;  // nothing: confined
  bool trial_runs = false;
  bool folder_written = true;
  std::optional<std::string> bus_folder = std::nullopt;
};

void PrintTo(const System& system, std::ostream* out) { *out << system.name; }

const std::set<std::string_view> kBoth = {kBwrap, kDbusProxy};
const RunEnd kSucceeds{RunEnd::Kind::exited, 0, ""};

class SandboxRefusal : public ::testing::TestWithParam<System> {};

TEST_P(SandboxRefusal, ConfinesOnlyWhenTheProgramsTheFolderAndTheTrialAllowIt) {
  const System& system = GetParam();
  std::vector<std::string> written;
  std::vector<std::vector<std::string>> runs;
  const SandboxSystem fake{[&](std::string_view path) { return system.executables.contains(path); },
                           kLaunchFolder,
                           [&](const std::string& folder) {
                             written.push_back(folder);
                             return system.write_error;
                           },
                           system.bus_folder,
                           [&](const std::vector<std::string>& argv) {
                             runs.push_back(argv);
                             return system.trial;
                           }};
  EXPECT_EQ(sandbox_refusal(fake), system.line);
  using Folders = std::vector<std::string>;
  EXPECT_EQ(written, system.folder_written ? Folders{kLaunchFolder} : Folders{});
  using Runs = std::vector<std::vector<std::string>>;
  EXPECT_EQ(runs, system.trial_runs ? Runs{sandbox_trial_command(system.bus_folder)} : Runs{});
}

const std::string kUnconfined = "The page's web process runs without a sandbox: ";
const std::string kTrial = kUnconfined + "a trial run of /usr/bin/bwrap ";
const std::string kFolder = kUnconfined + "its launch files cannot be written in /run/user/1000: ";

// One row for each way the decision can go.
INSTANTIATE_TEST_SUITE_P(
    SandboxProbe, SandboxRefusal,
    ::testing::Values(
        // What bwrap writes on its way is no failure when it ends well; the
        // session bus's folder goes into the trial as into the proxy's sandbox.
        System{.name = "TrialSucceeds",
               .executables = kBoth,
               .trial = {RunEnd::Kind::exited, 0, "bwrap: note\n"},
               .trial_runs = true,
               .bus_folder = "/run/user/1000"},
        // bwrap is asked for first.
        System{.name = "NeitherProgram",
               .executables = {},
               .line = kUnconfined + "/usr/bin/bwrap is missing or not executable\n",
               .folder_written = false},
        System{.name = "NoDbusProxy",
               .executables = {kBwrap},
               .line = kUnconfined + "/usr/bin/xdg-dbus-proxy is missing or not executable\n",
               .folder_written = false},
        // Where bwrap could not write its information file, the engine would
        // end the program before the page is drawn: a full disk, a quota, a
        // runtime folder that the session names but that is not there, is
        // read-only or this user cannot write to (a su session, say). The
        // system's reason is handed on as it is.
        System{.name = "LaunchFolderRefusesTheWrite",
               .executables = kBoth,
               .write_error = "No space left on device",
               .trial = kSucceeds,
               .line = kFolder + "No space left on device\n"},
        // User namespaces refused (as by an AppArmor profile), a mount
        // refused, or a source the engine binds without a fallback not there:
        // only the first line that says something, trimmed, on one line.
        System{
            .name = "TrialFails",
            .executables = kBoth,
            .trial = {RunEnd::Kind::exited, 1,
                      "\n  bwrap: setting up uid map: Permission denied\x1b[0m  \r\nsecond line\n"},
            .line = kTrial + "failed with exit status 1: bwrap: setting up uid map: Permission "
                             "denied\\x1b[0m\n",
            .trial_runs = true},
        System{.name = "FailsSilently",
               .executables = kBoth,
               .trial = {RunEnd::Kind::exited, 127, " \n"},
               .line = kTrial + "failed with exit status 127\n",
               .trial_runs = true},
        System{.name = "KilledBySignal",
               .executables = kBoth,
               .trial = {RunEnd::Kind::signalled, SIGSYS, "ignored"},
               .line = kTrial + "was ended by signal " + std::to_string(SIGSYS) + "\n",
               .trial_runs = true},
        System{.name = "TooSlow",
               .executables = kBoth,
               .trial = {RunEnd::Kind::timed_out, 0, ""},
               .line = kTrial + "did not end within 2000 ms\n",
               .trial_runs = true},
        System{.name = "DoesNotStart",
               .executables = kBoth,
               .trial = {RunEnd::Kind::not_started, 0,
                         "Failed to execute child process \"/usr/bin/bwrap\" (Permission denied)"},
               .line = kTrial + "did not start: Failed to execute child process \"/usr/bin/bwrap\" "
                                "(Permission denied)\n",
               .trial_runs = true}),
    [](const ::testing::TestParamInfo<System>& info) { return std::string(info.param.name); });

struct BusAddress {
  const char* address;
  std::optional<std::string> folder;
};

void PrintTo(const BusAddress& bus, std::ostream* out) { *out << bus.address; }

class BusSocketFolder : public ::testing::TestWithParam<BusAddress> {};

TEST_P(BusSocketFolder, IsTheFolderOfAUnixPathSocket) {
  EXPECT_EQ(bus_socket_folder(GetParam().address), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(
    SandboxProbe, BusSocketFolder,
    ::testing::Values(BusAddress{"unix:path=/run/user/1000/bus", "/run/user/1000"},
                      BusAddress{"unix:path=/tmp/dbus-ab12,guid=0123456789abcdef", "/tmp"},
                      BusAddress{"unix:guid=0123,path=/run/bus/socket", "/run/bus"},
                      BusAddress{"unix:path=/bus", "/"},
                      // No folder in the file system to bind.
                      BusAddress{"unix:abstract=/tmp/dbus-ab12,guid=0123", std::nullopt},
                      BusAddress{"unix:tmpdir=/tmp", std::nullopt},
                      BusAddress{"tcp:host=127.0.0.1,port=4000", std::nullopt},
                      BusAddress{"autolaunch:", std::nullopt}, BusAddress{"", std::nullopt}));

TEST(LaunchFolderWriteError, WritesInAFolderAndLeavesNothingThere) {
  char folder_template[] = "/tmp/launch-folder-write-test-XXXXXX";
  const std::string folder = g_mkdtemp(folder_template);
  EXPECT_EQ(launch_folder_write_error(folder), std::nullopt);
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(g_dir_read_name(dir), nullptr);
  g_dir_close(dir);
  g_rmdir(folder.c_str());
}

TEST(LaunchFolderWriteError, SaysWhyForAFolderThatIsNotThere) {
  EXPECT_EQ(launch_folder_write_error("/nonexistent/run/user/1000"), "No such file or directory");
}

// The trial as it runs, with only what bwrap starts inside (the proxy) swapped
// for `inner`, so that the sandbox itself can be looked at from within.
std::vector<std::string> trial_running(const std::optional<std::string>& bus_folder,
                                       const std::vector<std::string>& inner) {
  std::vector<std::string> command = sandbox_trial_command(bus_folder);
  const auto separator = std::find(command.begin(), command.end(), "--");
  EXPECT_EQ(command.end() - separator, 3) << "the trial ends in -- and the proxy's command";
  command.erase(separator + 1, command.end());
  command.insert(command.end(), inner.begin(), inner.end());
  return command;
}

// argv for exec and GLib's spawn, pointing into `command`.
std::vector<char*> argv_of(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Skips only where bwrap itself refuses to make a sandbox on this machine (no
// user namespaces for this user, say). A missing bwrap, which the project's
// dependencies install, or one that hangs or crashes is a failure.
class SandboxTrial : public ::testing::Test {
 protected:
  void SetUp() override {
    const RunEnd end = run_with_limit(
        {std::string(kBwrap), "--ro-bind", "/", "/", "--", "/bin/true"}, std::chrono::seconds(30));
    ASSERT_EQ(end.kind, RunEnd::Kind::exited) << end.error_text;
    if (end.code != 0) {
      GTEST_SKIP() << "bwrap cannot make a sandbox on this machine: " << end.error_text;
    }
  }
  // A folder a test makes for the bus, removed whatever the test finds.
  void TearDown() override {
    if (!bus_folder_.empty()) std::filesystem::remove_all(bus_folder_);
  }

  std::string bus_folder_;
};

// The top mount at each mount point of a /proc/self/mountinfo: its device
// (major:minor) and its mount options.
struct Mount {
  std::string device;
  std::string options;
};

std::map<std::string, Mount> mounts(std::istream& mountinfo) {
  std::map<std::string, Mount> found;
  std::string line;
  while (std::getline(mountinfo, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point, options;
    if (fields >> id >> parent >> device >> root >> point >> options) {
      found[point] = {device, options};
    }
  }
  return found;
}

std::string own_namespace(const std::string& name) {
  const GCharPtr target(g_file_read_link(("/proc/self/ns/" + name).c_str(), nullptr));
  return target ? target.get() : "";
}

// What the sandbox holds, seen by a shell inside it: the namespaces it runs
// in, its PID and the PID /proc gives it, and the mounts; it writes a file in
// the bus's folder.
constexpr const char* kLookAround = R"sh(for ns in ipc mnt net pid user uts; do
  echo "ns $ns $(readlink /proc/self/ns/$ns)"
done
read -r own _ < /proc/self/stat
echo "pid $$ $own"
touch "$0/written-inside"
echo mounts
cat /proc/self/mountinfo)sh";

TEST_F(SandboxTrial, MakesTheNamespacesAndMountsOfAWebProcess) {
  char folder_template[] = "/tmp/sandbox-trial-bus-XXXXXX";
  ASSERT_NE(g_mkdtemp(folder_template), nullptr);
  bus_folder_ = folder_template;
  const std::string& bus_folder = bus_folder_;
  const std::vector<std::string> command =
      trial_running(bus_folder, {"/bin/sh", "-c", kLookAround, bus_folder});
  std::vector<char*> argv = argv_of(command);
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  ASSERT_TRUE(g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out,
                           &err, &status, &error))
      << error->message;
  const GCharPtr out_text(out);
  const GCharPtr err_text(err);
  ASSERT_TRUE(g_spawn_check_wait_status(status, nullptr)) << err_text.get();

  std::istringstream seen(out_text.get());
  std::map<std::string, std::string> namespaces;
  std::string pid, proc_pid;
  std::string line;
  while (std::getline(seen, line) && line != "mounts") {
    std::istringstream words(line);
    std::string kind, name, value;
    words >> kind >> name >> value;
    if (kind == "ns") namespaces[name] = value;
    if (kind == "pid") std::tie(pid, proc_pid) = std::tie(name, value);
  }
  const std::map<std::string, Mount> inside = mounts(seen);

  // Every namespace the engine asks for is a new one; the user namespace
  // only where bwrap needs one, which is where it does not run as root.
  std::set<std::string> unshared = {"ipc", "mnt", "net", "pid", "uts"};
  if (geteuid() != 0) unshared.insert("user");
  for (const auto& [name, value] : namespaces) {
    EXPECT_EQ(value != own_namespace(name), unshared.contains(name))
        << name << " namespace inside: " << value << ", the test's own: " << own_namespace(name);
  }
  EXPECT_EQ(namespaces.size(), 6U) << out_text.get();
  // A /proc of the new PID namespace: it gives the shell the PID it has there.
  EXPECT_FALSE(pid.empty()) << out_text.get();
  EXPECT_EQ(proc_pid, pid) << "/proc is the machine's, not the sandbox's";

  // The engine's read-only binds, each a mount of its own; the bus's folder
  // bound to be written in.
  for (const char* point :
       {"/etc", "/sys/block", "/sys/bus", "/sys/class", "/sys/dev", "/sys/devices"}) {
    ASSERT_TRUE(inside.contains(point)) << point << " is not bound:\n" << out_text.get();
    EXPECT_TRUE(inside.at(point).options.starts_with("ro")) << point;
  }
  EXPECT_TRUE(inside.contains(bus_folder)) << out_text.get();
  EXPECT_TRUE(g_file_test((bus_folder + "/written-inside").c_str(), G_FILE_TEST_EXISTS));
  // A /dev of its own, not the machine's.
  std::ifstream own_mountinfo("/proc/self/mountinfo");
  const std::map<std::string, Mount> outside = mounts(own_mountinfo);
  ASSERT_TRUE(inside.contains("/dev"));
  EXPECT_NE(inside.at("/dev").device, outside.at("/dev").device);
}

// What `fd` gives within `limit`: up to the first line end, or with `to_end`
// up to its end; and whether its end came, which is when no process holds
// its other end any more.
struct Read {
  std::string text;
  bool ended = false;
};

Read read_within(int fd, std::chrono::milliseconds limit, bool to_end) {
  Read read;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!read.ended && (to_end || !read.text.ends_with('\n'))) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) {
      read.ended = true;
    } else {
      read.text.append(buffer, static_cast<std::size_t>(n));
    }
  }
  return read;
}

// When the process that started the trial dies (the program, killed), the
// sandbox and what runs in it die with it.
TEST_F(SandboxTrial, EndsWithTheProcessThatStartedIt) {
  const std::vector<std::string> command =
      trial_running(std::nullopt, {"/bin/sh", "-c", "echo started; exec sleep 60"});
  std::vector<char*> argv = argv_of(command);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  // The trial's parent: a process group of its own, so that whatever
  // outlives it can be ended at the close.
  const pid_t parent = fork();
  ASSERT_NE(parent, -1);
  if (parent == 0) {
    setpgid(0, 0);
    if (fork() == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[0]);
    close(out[1]);
    pause();
    _exit(0);
  }
  setpgid(parent, parent);
  close(out[1]);
  const Read started = read_within(out[0], std::chrono::seconds(10), false);
  kill(parent, SIGKILL);
  waitpid(parent, nullptr, 0);
  const Read rest =
      started.text == "started\n" ? read_within(out[0], std::chrono::seconds(5), true) : Read{};
  kill(-parent, SIGKILL);
  close(out[0]);
  EXPECT_EQ(started.text, "started\n");
  EXPECT_TRUE(rest.ended) << "the sandbox outlived the process that started it";
}

}  // namespace
}  // namespace marzelis

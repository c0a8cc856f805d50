#include "core/sandbox_probe.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace marzelis {
namespace {

constexpr const char* kLaunchFolder = "/run/user/1000";

struct System {
  const char* name;
  std::set<std::string_view> executables;
  std::optional<std::string> write_error;  // what writing in the launch folder gives
  RunEnd trial;
  std::optional<std::string> line;  // nothing: confined
  bool trial_runs;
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
        System{"TrialSucceeds",
               kBoth,
               std::nullopt,
               {RunEnd::Kind::exited, 0, "bwrap: note\n"},
               std::nullopt,
               true,
               true,
               "/run/user/1000"},
        // bwrap is asked for first.
        System{"NeitherProgram",
               {},
               std::nullopt,
               {},
               kUnconfined + "/usr/bin/bwrap is missing or not executable\n",
               false,
               false},
        System{"NoDbusProxy",
               {kBwrap},
               std::nullopt,
               {},
               kUnconfined + "/usr/bin/xdg-dbus-proxy is missing or not executable\n",
               false,
               false},
        // Where bwrap could not write its information file, the engine would
        // end the program before the page is drawn: a full disk, a quota, a
        // runtime folder that the session names but that is not there, is
        // read-only or this user cannot write to (a su session, say). The
        // system's reason is handed on as it is.
        System{"LaunchFolderRefusesTheWrite", kBoth, "No space left on device", kSucceeds,
               kFolder + "No space left on device\n", false},
        // User namespaces refused (as by an AppArmor profile), a mount
        // refused, or a source the engine binds without a fallback not there:
        // only the first line that says something, trimmed, on one line.
        System{"TrialFails",
               kBoth,
               std::nullopt,
               {RunEnd::Kind::exited, 1,
                "\n  bwrap: setting up uid map: Permission denied\x1b[0m  \r\nsecond line\n"},
               kTrial + "failed with exit status 1: bwrap: setting up uid map: Permission "
                        "denied\\x1b[0m\n",
               true},
        System{"FailsSilently",
               kBoth,
               std::nullopt,
               {RunEnd::Kind::exited, 127, " \n"},
               kTrial + "failed with exit status 127\n",
               true},
        System{"KilledBySignal",
               kBoth,
               std::nullopt,
               {RunEnd::Kind::signalled, SIGSYS, "ignored"},
               kTrial + "was ended by signal " + std::to_string(SIGSYS) + "\n",
               true},
        System{"TooSlow",
               kBoth,
               std::nullopt,
               {RunEnd::Kind::timed_out, 0, ""},
               kTrial + "did not end within 2000 ms\n",
               true},
        System{"DoesNotStart",
               kBoth,
               std::nullopt,
               {RunEnd::Kind::not_started, 0,
                "Failed to execute child process \"/usr/bin/bwrap\" (Permission denied)"},
               kTrial + "did not start: Failed to execute child process \"/usr/bin/bwrap\" "
                        "(Permission denied)\n",
               true}),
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

}  // namespace
}  // namespace marzelis

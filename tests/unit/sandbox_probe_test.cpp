#include "core/sandbox_probe.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace marzelis {
namespace {

struct System {
  const char* name;
  std::set<std::string_view> executables;
  RunEnd trial;
  std::optional<std::string> line;  // nothing: confined
  bool trial_runs;
};

void PrintTo(const System& system, std::ostream* out) { *out << system.name; }

const std::set<std::string_view> kBoth = {kBwrap, kDbusProxy};

class SandboxRefusal : public ::testing::TestWithParam<System> {};

TEST_P(SandboxRefusal, ConfinesOnlyWhenBothProgramsAreThereAndTheTrialSucceeds) {
  const System& system = GetParam();
  std::vector<std::vector<std::string>> runs;
  const SandboxSystem fake{[&](std::string_view path) { return system.executables.contains(path); },
                           [&](const std::vector<std::string>& argv) {
                             runs.push_back(argv);
                             return system.trial;
                           }};
  EXPECT_EQ(sandbox_refusal(fake), system.line);
  using Runs = std::vector<std::vector<std::string>>;
  EXPECT_EQ(runs, system.trial_runs ? Runs{sandbox_trial_command()} : Runs{});
}

const std::string kUnconfined = "The page's web process runs without a sandbox: ";
const std::string kTrial = kUnconfined + "a trial run of /usr/bin/bwrap ";

INSTANTIATE_TEST_SUITE_P(
    SandboxProbe, SandboxRefusal,
    ::testing::Values(
        System{"TrialSucceeds", kBoth, {RunEnd::Kind::exited, 0, ""}, std::nullopt, true},
        // What bwrap writes on its way is no failure when it ends well.
        System{"TrialSucceedsWithOutput",
               kBoth,
               {RunEnd::Kind::exited, 0, "bwrap: note\n"},
               std::nullopt,
               true},
        System{"NoBwrap",
               {kDbusProxy},
               {},
               kUnconfined + "/usr/bin/bwrap is missing or not executable\n",
               false},
        System{"NoDbusProxy",
               {kBwrap},
               {},
               kUnconfined + "/usr/bin/xdg-dbus-proxy is missing or not executable\n",
               false},
        System{"NeitherProgram",
               {},
               {},
               kUnconfined + "/usr/bin/bwrap is missing or not executable\n",
               false},
        // User namespaces refused, as by an AppArmor profile.
        System{"NamespaceRefused",
               kBoth,
               {RunEnd::Kind::exited, 1, "bwrap: setting up uid map: Permission denied\n"},
               kTrial + "failed with exit status 1: bwrap: setting up uid map: Permission denied\n",
               true},
        System{"MountRefused",
               kBoth,
               {RunEnd::Kind::exited, 1,
                "bwrap: Can't mount proc on /newroot/proc: "
                "Operation not permitted\n"},
               kTrial + "failed with exit status 1: bwrap: Can't mount proc on /newroot/proc: "
                        "Operation not permitted\n",
               true},
        // Only the first line that says something, trimmed, on one line.
        System{"FirstLineOnly",
               kBoth,
               {RunEnd::Kind::exited, 1, "\n  bwrap: bad\x1b[0m  \r\nsecond line\n"},
               kTrial + "failed with exit status 1: bwrap: bad\\x1b[0m\n",
               true},
        System{"FailsSilently",
               kBoth,
               {RunEnd::Kind::exited, 127, " \n"},
               kTrial + "failed with exit status 127\n",
               true},
        System{"KilledBySignal",
               kBoth,
               {RunEnd::Kind::signalled, SIGSYS, "ignored"},
               kTrial + "was ended by signal " + std::to_string(SIGSYS) + "\n",
               true},
        System{"TooSlow",
               kBoth,
               {RunEnd::Kind::timed_out, 0, ""},
               kTrial + "did not end within 2000 ms\n",
               true},
        System{"DoesNotStart",
               kBoth,
               {RunEnd::Kind::not_started, 0,
                "Failed to execute child process \"/usr/bin/bwrap\" (Permission denied)"},
               kTrial + "did not start: Failed to execute child process \"/usr/bin/bwrap\" "
                        "(Permission denied)\n",
               true}),
    [](const ::testing::TestParamInfo<System>& info) { return std::string(info.param.name); });

TEST(SandboxProbe, TrialMakesTheNamespacesOfAWebProcessAndStartsTheProxyInThem) {
  const std::vector<std::string> command = sandbox_trial_command();
  ASSERT_FALSE(command.empty());
  EXPECT_EQ(command.front(), kBwrap);
  const std::set<std::string> arguments(command.begin(), command.end());
  for (const char* flag : {"--unshare-uts", "--unshare-ipc", "--unshare-pid", "--unshare-net",
                           "--proc", "--dev", "--die-with-parent"}) {
    EXPECT_TRUE(arguments.contains(flag)) << flag;
  }
  EXPECT_EQ(std::vector(command.end() - 3, command.end()),
            (std::vector<std::string>{"--", std::string(kDbusProxy), "--version"}));
}

}  // namespace
}  // namespace marzelis

/*
 * Runs real programs under a time limit and checks the reported end: an exit status, a signal, a
 * failed start or a time-out, along with the standard error kept from the run.
 */
#include "core/process_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ostream>
#include <string>

namespace marzelis {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Real programs, run through /bin/sh.
RunEnd run_shell(const std::string& script, milliseconds limit = milliseconds(10000)) {
  return run_with_limit({"/bin/sh", "-c", script}, limit);
}

TEST(RunWithLimit, KeepsTheExitStatusAndStandardErrorButNotStandardOutput) {
  const RunEnd end = run_shell("echo out; echo 'bwrap: refused' >&2; exit 3");
  EXPECT_EQ(end.kind, RunEnd::Kind::exited);
  EXPECT_EQ(end.code, 3);
  EXPECT_EQ(end.error_text, "bwrap: refused\n");
}

TEST(RunWithLimit, ReportsTheSignalThatEndedIt) {
  // $$ is the shell's own process id, so the shell itself dies of the signal and code holds the
  // signal's number.
  const RunEnd end = run_shell("kill -TERM $$");
  EXPECT_EQ(end.kind, RunEnd::Kind::signalled);
  EXPECT_EQ(end.code, SIGTERM);
}

TEST(RunWithLimit, KeepsTheFirst4KiBOfStandardError) {
  // The program writes far more than is kept. It can end normally only if the rest is still read
  // after the first 4096 bytes, since a full pipe would block it.
  const RunEnd end = run_shell("head -c 100000 /dev/zero | tr '\\0' x >&2");
  EXPECT_EQ(end.kind, RunEnd::Kind::exited);
  EXPECT_EQ(end.error_text, std::string(4096, 'x'));
}

TEST(RunWithLimit, AProgramThatCannotStartSaysWhy) {
  // Started without the shell, which would itself start well and turn the missing program into an
  // exit status.
  const RunEnd end = run_with_limit({"/nonexistent/bwrap", "--version"}, milliseconds(1000));
  EXPECT_EQ(end.kind, RunEnd::Kind::not_started);
  EXPECT_NE(end.error_text.find("/nonexistent/bwrap"), std::string::npos) << end.error_text;
}

struct Hang {
  const char* name;
  const char* script;
};

void PrintTo(const Hang& hang, std::ostream* out) { *out << hang.name; }

class RunWithLimitHang : public ::testing::TestWithParam<Hang> {};

TEST_P(RunWithLimitHang, GivesUpAtTheLimit) {
  const auto start = steady_clock::now();
  const RunEnd end = run_shell(GetParam().script, milliseconds(300));
  const auto took = steady_clock::now() - start;
  EXPECT_EQ(end.kind, RunEnd::Kind::timed_out);
  EXPECT_GE(took, milliseconds(300));
  // The upper bound lies below the 3 seconds of the shorter sleep, so waiting for that child to
  // close standard error would fail.
  EXPECT_LT(took, milliseconds(2000));
}

// In the first case exec puts sleep in the shell's place, so the process being waited for is the
// one that does not end.
INSTANTIATE_TEST_SUITE_P(
    RunWithLimit, RunWithLimitHang,
    ::testing::Values(Hang{"ItDoesNotEnd", "exec sleep 30"},
                      // It ends, but a child it left behind keeps its standard error open.
                      Hang{"ItsChildHoldsStandardError", "sleep 3 & exit 0"}),
    [](const ::testing::TestParamInfo<Hang>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marzelis

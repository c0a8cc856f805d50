// The verdict on the sandbox: worked out once, on a thread of its own, and
// unconfined with its one line when that thread cannot be made or the probe
// throws.

#include "core/sandbox_verdict.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/sandbox_probe.h"

namespace marzelis {
namespace {

struct Verdict {
  bool confined;
  std::string lines;
};

// Asks twice, as two page views would: the second asks nothing new and writes nothing.
Verdict ask_twice(SandboxVerdict& verdict) {
  Verdict got{false, ""};
  const LineSink sink = [&](std::string_view line) { got.lines += line; };
  verdict.start();
  got.confined = verdict.confined(sink);
  EXPECT_EQ(verdict.confined(sink), got.confined);
  return got;
}

TEST(SandboxVerdict, IsTheProbesAnswerGivenOnce) {
  int probes = 0;
  SandboxVerdict allowed([&] {
    ++probes;
    return std::optional<std::string>();
  });
  const Verdict yes = ask_twice(allowed);
  EXPECT_TRUE(yes.confined);
  EXPECT_EQ(yes.lines, "");

  const std::string line = unconfined_line("bwrap is not there");
  SandboxVerdict refused([&] {
    ++probes;
    return std::optional<std::string>(line);
  });
  const Verdict no = ask_twice(refused);
  EXPECT_FALSE(no.confined);
  EXPECT_EQ(no.lines, line);
  EXPECT_EQ(probes, 2);
}

TEST(SandboxVerdict, ProbeThatThrowsIsUnconfinedWithWhy) {
  SandboxVerdict verdict(
      []() -> std::optional<std::string> { throw std::runtime_error("no memory\nleft"); });
  const Verdict got = ask_twice(verdict);
  EXPECT_FALSE(got.confined);
  EXPECT_EQ(
      got.lines,
      "The page's web process runs without a sandbox: its check failed: no memory\\x0aleft\n");
}

// In a process that may start no thread, made real with the user's process
// limit (root is exempt from it, so the process gives up root first): the
// verdict's line on standard error, and the exit status 0 when it is
// unconfined without having probed.
[[noreturn]] void ask_without_threads() {
  if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
    std::_Exit(2);
  }
  const rlimit one{1, 1};
  if (setrlimit(RLIMIT_NPROC, &one) != 0) std::_Exit(3);
  bool probed = false;
  SandboxVerdict verdict([&] {
    probed = true;
    return std::optional<std::string>();
  });
  std::string lines;
  const bool confined = verdict.confined([&](std::string_view line) { lines += line; });
  std::fputs(lines.c_str(), stderr);
  // No exit handlers: the leak checker of a sanitizer build starts a thread.
  std::_Exit(confined || probed ? 1 : 0);
}

TEST(SandboxVerdict, NoThreadForTheProbeIsUnconfinedWithWhy) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ask_without_threads(), ::testing::ExitedWithCode(0),
              "^The page's web process runs without a sandbox: its check could not start a "
              "thread: Resource temporarily unavailable\n$");
}

}  // namespace
}  // namespace marzelis

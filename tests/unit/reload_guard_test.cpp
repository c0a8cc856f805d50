/*
 * Feeds a fresh guard a scripted list of death times for each case and compares its answers, in
 * order, with the expected ones. The times are passed in as arguments, so no case has to wait for
 * them. Together the rows fix the limit: a third death 59.999 seconds after the first is refused,
 * one at exactly 60 seconds is not. The last test pins the text of the refusal for three ways a
 * web process can end.
 */
#include "core/reload_guard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace marzelis {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The two lists run in parallel: reloads[i] is the answer expected for the death at at[i].
struct Deaths {
  const char* name;
  std::vector<milliseconds> at;  // since the first load
  std::vector<bool> reloads;     // the guard's answer to each death
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Deaths;
// a failing case is then shown by its name.
void PrintTo(const Deaths& deaths, std::ostream* out) { *out << deaths.name; }

class ReloadGuardCase : public ::testing::TestWithParam<Deaths> {};

TEST_P(ReloadGuardCase, ReloadsUntilTheThirdDeathWithinAMinute) {
  const Deaths& deaths = GetParam();
  ReloadGuard guard;
  // The clock's epoch, not a reading of the clock, so the time points are the same in every run.
  const ReloadGuard::Clock::time_point start{};
  std::vector<bool> reloads;
  for (const milliseconds at : deaths.at) reloads.push_back(guard.reload_after_death(start + at));
  EXPECT_EQ(reloads, deaths.reloads);
}

// In the row that ends at 62 seconds, the death at 2 is then exactly 60 seconds old and no longer
// counts, so the page reloads. The names become part of the test names, so they must be unique and
// hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    ReloadGuard, ReloadGuardCase,
    ::testing::Values(Deaths{"OneDeath", {seconds(5)}, {true}},
                      Deaths{"TwoQuickDeaths", {seconds(0), milliseconds(10)}, {true, true}},
                      Deaths{"ThirdWithinTheMinuteIsRefused",
                             {seconds(0), seconds(1), seconds(2)},
                             {true, true, false}},
                      Deaths{"ThirdJustInsideTheMinute",
                             {seconds(0), seconds(30), milliseconds(59'999)},
                             {true, true, false}},
                      // The first death has left the window when the third comes.
                      Deaths{"ThirdAMinuteAfterTheFirst",
                             {seconds(0), seconds(30), seconds(60)},
                             {true, true, true}},
                      Deaths{"SpreadOutDeathsAlwaysReload",
                             {seconds(0), seconds(40), seconds(80), seconds(120), seconds(160)},
                             {true, true, true, true, true}},
                      // Once refused, the window slides on: deaths inside it still count.
                      Deaths{"FourthRightAfterARefusalIsRefused",
                             {seconds(0), seconds(1), seconds(2), seconds(3)},
                             {true, true, false, false}},
                      Deaths{"ReloadsAgainOnceTheBurstHasPassed",
                             {seconds(0), seconds(1), seconds(2), seconds(62)},
                             {true, true, false, true}},
                      Deaths{"SameInstantCountsEveryDeath",
                             {seconds(7), seconds(7), seconds(7)},
                             {true, true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// The count and the minute are spelled out in these texts, so a change to the limit has to change
// them too.
TEST(ReloadGuard, RefusalLineNamesTheReason) {
  EXPECT_EQ(reload_refused_line(WebProcessEnd::crashed),
            "The page's web process crashed; it ended 3 times within a minute, so the page is "
            "not loaded again\n");
  EXPECT_EQ(reload_refused_line(WebProcessEnd::exceeded_memory_limit),
            "The page's web process exceeded its memory limit; it ended 3 times within a minute, "
            "so the page is not loaded again\n");
  EXPECT_EQ(reload_refused_line(WebProcessEnd::terminated),
            "The page's web process was terminated; it ended 3 times within a minute, so the "
            "page is not loaded again\n");
}

}  // namespace
}  // namespace marzelis

/*
 * Checks the wording of the start-up failure report and the abort that follows it. The wording is
 * tested by a direct call; the report itself ends the process, so it runs in a child whose signal
 * and standard error are compared.
 */
#include "core/fatal_report.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>
#include <thread>

namespace marzelis {
namespace {

TEST(FatalReport, TextNamesThreadMessageAndDescription) {
  EXPECT_EQ(fatal_report_text("main", "error while running the application", "bad label"),
            "thread 'main' failed at start-up: error while running the application: bad label\n");
  // With an empty description the ": " before it goes too.
  EXPECT_EQ(
      fatal_report_text("main", "the event loop must be created on the main thread", ""),
      "thread 'main' failed at start-up: the event loop must be created on the main thread\n");
}

TEST(FatalReportDeathTest, WritesToStandardErrorThenAborts) {
  EXPECT_EXIT(fatal_report("error while running the application", "no web view"),
              testing::KilledBySignal(SIGABRT),
              "thread 'main' failed at start-up: error while running the application: no web view");
}

TEST(FatalReportDeathTest, NamesAThreadOtherThanMain) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::thread([] {
          // The thread names itself before it reports, because the report has to carry the name of
          // the thread that calls it.
          pthread_setname_np(pthread_self(), "starter");
          fatal_report("off the main thread", "");
        }).join();
      },
      testing::KilledBySignal(SIGABRT), "thread 'starter' failed at start-up: off the main thread");
}

}  // namespace
}  // namespace marzelis

/*
 * Checks that is_main_thread() tells the thread running the tests from one started by them.
 */
#include "core/main_thread.h"

#include <gtest/gtest.h>

#include <thread>

namespace marzelis {
namespace {

TEST(MainThread, IsTrueOnlyOnTheInitialThread) {
  EXPECT_TRUE(is_main_thread());
  // Starts as true, so a thread that wrote nothing would fail the test.
  bool elsewhere = true;
  std::thread([&] { elsewhere = is_main_thread(); }).join();
  EXPECT_FALSE(elsewhere);
}

}  // namespace
}  // namespace marzelis

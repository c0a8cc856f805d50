/*
 * Checks the position that centres a window on its monitor, first with a table of worked cases and
 * then with sizes whose device pixels do not fit in 32 bits.
 */
#include "core/centring.h"

#include <gtest/gtest.h>

namespace marzelis {
namespace {

// With the monitor at scale 2 and the window at 1, the margin is (3840 - 1280) / 2 = 1280 device
// pixels, which the window's scale of 1 leaves as it is. Odd margins round towards zero: 641 / 2
// gives 320 and -479 / 2 gives -239.
TEST(Centring, PutsTheWindowInTheMiddleOfItsMonitor) {
  const struct {
    const char* name;
    MonitorArea monitor;
    int monitor_scale;
    PixelSize window;
    int window_scale;
    PixelPoint expected;
  } cases[] = {
      {"full HD at scale 1", {0, 0, 1920, 1080}, 1, {1280, 720}, 1, {320, 180}},
      {"full HD at scale 2", {0, 0, 1920, 1080}, 2, {1280, 720}, 2, {320, 180}},
      {"second monitor at scale 1", {1920, 0, 1920, 1080}, 1, {1280, 720}, 1, {2240, 180}},
      {"second monitor at scale 2", {1920, 0, 1280, 800}, 2, {1280, 720}, 2, {1920, 40}},
      {"monitor left of the origin", {-1920, -200, 1920, 1080}, 1, {1280, 720}, 1, {-1600, -20}},
      {"odd margin truncates", {0, 0, 1921, 1081}, 1, {1280, 720}, 1, {320, 180}},
      {"window wider than monitor, odd", {0, 0, 801, 601}, 1, {1280, 720}, 1, {-239, -59}},
      {"monitor at 2, window still at 1", {0, 0, 1920, 1080}, 2, {1280, 720}, 1, {1280, 720}},
      {"window exactly the monitor", {10, 20, 800, 600}, 2, {800, 600}, 2, {10, 20}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(centred_position(c.monitor, c.monitor_scale, c.window, c.window_scale), c.expected)
        << c.name;
  }
}

TEST(Centring, DeviceArithmeticDoesNotOverflow) {
  // 2^30 logical pixels at scale 4 are 2^32 device pixels.
  const PixelPoint p = centred_position({0, 0, 1 << 30, 1 << 30}, 4, {0, 0}, 4);
  // Half of 2^32 is 2^31, still too large for a signed 32-bit int, and dividing by the scale of 4
  // gives 2^29.
  EXPECT_EQ(p, (PixelPoint{1 << 29, 1 << 29}));
}

}  // namespace
}  // namespace marzelis

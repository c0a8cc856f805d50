/*
 * Checks the conversion from window settings, held as doubles, to the whole-pixel attributes given
 * to the toolkit. The first test covers the rounding itself, the others the optional pairs and the
 * plain fields that go through it.
 */
#include "core/window_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace marzelis {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Values on both sides of each limit are tried: 2147483646.5 rounds up to exactly kMax, while
// 2147483648.0 is out of range and is clamped to it. A NaN of either sign gives 0, as it has no
// nearest integer.
TEST(ToolkitPixels, RoundsHalvesAwayFromZeroAndClampsToInt32) {
  const struct {
    double in;
    std::int32_t out;
  } cases[] = {
      {0.0, 0},
      {1280.0, 1280},
      {0.5, 1},
      {-0.5, -1},
      {2.5, 3},
      {-2.5, -3},
      {1.4999999, 1},
      {-1.4999999, -1},
      {799.5, 800},
      {2147483646.5, kMax},
      {2147483647.4, kMax},
      {2147483648.0, kMax},
      {3e9, kMax},
      {-2147483648.4, kMin},
      {-2147483648.5, kMin},
      {-3e9, kMin},
      {std::numeric_limits<double>::infinity(), kMax},
      {-std::numeric_limits<double>::infinity(), kMin},
      {std::nan(""), 0},
      {-std::nan(""), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_toolkit_pixels(c.in), c.out) << "input " << c.in;
  }
}

// One half alone, say a width of 800 without a height, leaves the whole pair unset; the missing
// half is not filled in.
TEST(WindowAttributes, OptionalPairsTakeEffectOnlyWhenBothHalvesArePresent) {
  const struct {
    std::optional<double> first, second;
    bool present;
  } cases[] = {
      {std::nullopt, std::nullopt, false},
      {800.0, std::nullopt, false},
      {std::nullopt, 600.0, false},
      {800.4, 599.5, true},
  };
  for (const auto& c : cases) {
    WindowSettings s;
    // The same two values go into all three pairs, so each row tests minimum size, maximum size
    // and position alike.
    s.min_width = s.max_width = s.x = c.first;
    s.min_height = s.max_height = s.y = c.second;
    const WindowAttributes a = window_attributes(s);
    // These must end the test on a mismatch, because the optionals are dereferenced below.
    ASSERT_EQ(a.min_size.has_value(), c.present);
    ASSERT_EQ(a.max_size.has_value(), c.present);
    ASSERT_EQ(a.position.has_value(), c.present);
    if (c.present) {
      EXPECT_EQ(*a.min_size, (PixelSize{800, 600}));
      EXPECT_EQ(*a.max_size, (PixelSize{800, 600}));
      EXPECT_EQ(*a.position, (PixelPoint{800, 600}));
    }
  }
}

TEST(WindowAttributes, CarriesSizeAndFlagsToTheirToolkitNames) {
  WindowSettings s;
  s.title = "Marzelis";
  s.width = 1279.5;
  // A NaN height comes out as 0 and does not disturb the width, which rounds from 1279.5 to 1280.
  s.height = std::nan("");
  s.decorations = false;
  s.always_on_top = true;
  s.skip_taskbar = true;
  s.maximized = true;
  s.resizable = false;
  const WindowAttributes a = window_attributes(s);
  EXPECT_EQ(a.title, "Marzelis");
  EXPECT_EQ(a.size, (PixelSize{1280, 0}));
  EXPECT_FALSE(a.decorated);
  EXPECT_TRUE(a.keep_above);
  EXPECT_TRUE(a.skip_taskbar);
  EXPECT_TRUE(a.maximized);
  EXPECT_FALSE(a.resizable);
}

}  // namespace
}  // namespace marzelis

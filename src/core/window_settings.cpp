/*
 * Turns configured settings, with sizes and positions as doubles, into the integer attributes the
 * toolkit takes. Every number goes through one rounding and clamping function, and a pair with a
 * missing half is dropped whole, so a minimum width without a minimum height sets no minimum.
 */
#include "core/window_settings.h"

#include <cmath>
#include <limits>

namespace marzelis {
namespace {

std::optional<PixelSize> size_pair(std::optional<double> width, std::optional<double> height) {
  if (!width || !height) return std::nullopt;
  return PixelSize{to_toolkit_pixels(*width), to_toolkit_pixels(*height)};
}

}  // namespace

std::int32_t to_toolkit_pixels(double value) {
  // NaN compares false with both bounds below and would reach the cast.
  if (std::isnan(value)) return 0;
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  const double rounded = std::round(value);
  // The clamp must come before the cast, which is undefined for a double outside the target range:
  // 3e9 gives 2147483647.
  if (rounded <= kMin) return std::numeric_limits<std::int32_t>::min();
  if (rounded >= kMax) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(rounded);
}

WindowAttributes window_attributes(const WindowSettings& s) {
  WindowAttributes a;
  a.title = s.title;
  a.size = {to_toolkit_pixels(s.width), to_toolkit_pixels(s.height)};
  a.min_size = size_pair(s.min_width, s.min_height);
  a.max_size = size_pair(s.max_width, s.max_height);
  if (s.x && s.y) a.position = PixelPoint{to_toolkit_pixels(*s.x), to_toolkit_pixels(*s.y)};
  a.center = s.center;
  a.resizable = s.resizable;
  a.maximized = s.maximized;
  a.fullscreen = s.fullscreen;
  a.visible = s.visible;
  a.decorated = s.decorations;
  a.keep_above = s.always_on_top;
  a.skip_taskbar = s.skip_taskbar;
  return a;
}

}  // namespace marzelis

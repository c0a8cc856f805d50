/*
 * Centres a window on a monitor by scaling both to device pixels, halving the difference and
 * scaling back.
 */
#include "core/centring.h"

#include <cstdint>

namespace marzelis {

PixelPoint centred_position(const MonitorArea& monitor, int monitor_scale, PixelSize window,
                            int window_scale) {
  // 64-bit throughout: device pixels of a large monitor at a high scale exceed 32 bits.
  const std::int64_t mx = std::int64_t{monitor.x} * monitor_scale;
  const std::int64_t my = std::int64_t{monitor.y} * monitor_scale;
  const std::int64_t mw = std::int64_t{monitor.width} * monitor_scale;
  const std::int64_t mh = std::int64_t{monitor.height} * monitor_scale;
  const std::int64_t ww = std::int64_t{window.width} * window_scale;
  const std::int64_t wh = std::int64_t{window.height} * window_scale;
  // Monitor x 0, width 1920 and window width 801, both at scale 2: (3840 - 1602) / 2 = 1119, which
  // becomes 559 logical pixels. A window wider than the monitor gives a negative half.
  const std::int64_t left = mx + (mw - ww) / 2;
  const std::int64_t top = my + (mh - wh) / 2;
  // Keeps a window scale of 0 from dividing by zero.
  const std::int64_t scale = window_scale > 0 ? window_scale : 1;
  return PixelPoint{to_toolkit_pixels(static_cast<double>(left / scale)),
                    to_toolkit_pixels(static_cast<double>(top / scale))};
}

}  // namespace marzelis

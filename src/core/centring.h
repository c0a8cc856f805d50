#pragma once

#include "core/window_settings.h"

namespace marzelis {

// A monitor's area in logical pixels, as the toolkit reports it.
struct MonitorArea {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Where a window of `window` logical size goes to sit in the middle of the monitor.
// The halves are taken in device pixels and truncated toward zero; the result is
// in logical pixels again, ready for a window move.
PixelPoint centred_position(const MonitorArea& monitor, int monitor_scale, PixelSize window,
                            int window_scale);

}  // namespace marzelis

#pragma once

#include <array>
#include <cstdint>

#include "core/app_record.h"

namespace marzelis {

// The product icon at 32 by 32 pixels, 8-bit RGBA rows top to bottom, not
// premultiplied; rendered from icons/marzelis.svg when the program is built.
extern const std::array<std::uint8_t, WindowIconPixels::extent> kWindowIcon;

}  // namespace marzelis

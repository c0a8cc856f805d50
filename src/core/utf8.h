#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace marzelis {

// One step of UTF-8 decoding: the code point at a position and the bytes it
// takes. A malformed sequence is reported as kInvalidCodePoint and covers its
// maximal valid prefix (at least one byte), so each one maps to one U+FFFD.
struct Utf8Step {
  char32_t code_point;
  std::size_t length;
};
inline constexpr char32_t kInvalidCodePoint = 0xFFFFFFFF;

Utf8Step decode_utf8_at(std::string_view bytes, std::size_t pos);

// The bytes read as UTF-8, each malformed sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view bytes);

}  // namespace marzelis

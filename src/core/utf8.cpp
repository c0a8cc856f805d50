/*
 * Decodes UTF-8 one step at a time and builds the repairing copy on top of it. The lead byte fixes
 * the number of continuation bytes and the bounds of the first one; each step reports how far to
 * advance, so the copying loop needs no knowledge of the encoding.
 */
#include "core/utf8.h"

namespace marzelis {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool in_range(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

}  // namespace

Utf8Step decode_utf8_at(std::string_view bytes, std::size_t pos) {
  // The caller must keep pos below bytes.size(); it is not checked here.
  const auto lead = static_cast<unsigned char>(bytes[pos]);
  if (lead < 0x80) return {lead, 1};

  std::size_t trailing = 0;
  char32_t code_point = 0;
  // The range of the first continuation byte narrows for some lead bytes, which
  // rules out overlong forms, surrogates and values above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (in_range(lead, 0xC2, 0xDF)) {
    trailing = 1;
    code_point = lead & 0x1F;
  } else if (in_range(lead, 0xE0, 0xEF)) {
    trailing = 2;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (in_range(lead, 0xF0, 0xF4)) {
    trailing = 3;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {kInvalidCodePoint, 1};
  }

  std::size_t length = 1;
  for (std::size_t i = 0; i < trailing; ++i) {
    if (pos + length >= bytes.size()) return {kInvalidCodePoint, length};
    const auto next = static_cast<unsigned char>(bytes[pos + length]);
    // The offending byte is left out of the length and decoded afresh: E2 82 41 gives one invalid
    // step of 2 bytes, then "A".
    if (!in_range(next, low, high)) return {kInvalidCodePoint, length};
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    code_point = (code_point << 6) | (next & 0x3F);
    ++length;
    low = 0x80;
    high = 0xBF;
  }
  return {code_point, length};
}

std::string valid_utf8(std::string_view bytes) {
  std::string text;
  // Only a first estimate, since a single bad byte grows to the three of U+FFFD.
  text.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Utf8Step step = decode_utf8_at(bytes, pos);
    if (step.code_point == kInvalidCodePoint) {
      text += kReplacement;
    } else {
      text.append(bytes.substr(pos, step.length));
    }
    pos += step.length;
  }
  return text;
}

}  // namespace marzelis

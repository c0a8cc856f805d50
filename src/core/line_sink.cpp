/*
 * Writes finished lines to standard error and makes quoted text fit on one line.
 */
#include "core/line_sink.h"

#include <cstdio>

namespace marzelis {

void write_to_stderr(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::string escape_controls(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Tested as unsigned, so UTF-8 bytes from 0x80 up pass through; a newline becomes \x0a.
    if (byte < 0x20 || byte == 0x7F) {
      constexpr std::string_view kHex = "0123456789abcdef";
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace marzelis

/*
 * Turns a request URI into a relative path and a path into a table key. request_path cuts the
 * query and fragment before decoding, so an encoded "%3F" stays part of the path.
 */
#include "core/request_path.h"

#include <optional>

#include "core/app_origin.h"
#include "core/utf8.h"

namespace marzelis {

namespace {

std::optional<unsigned char> hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned char>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned char>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned char>(c - 'A' + 10);
  return std::nullopt;
}

// Every "%" with two hex digits becomes that byte; any other "%" stays.
std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so a trailing "%4" is kept as it stands. Decoded bytes
    // are not scanned again: "%2541" gives "%41".
    if (text[i] == '%' && i + 2 < text.size()) {
      const auto high = hex_digit(text[i + 1]);
      const auto low = hex_digit(text[i + 2]);
      if (high && low) {
        bytes += static_cast<char>((*high << 4) | *low);
        i += 2;
        continue;
      }
    }
    bytes += text[i];
  }
  return bytes;
}

}  // namespace

std::string request_path(std::string_view uri) {
  uri = uri.substr(0, uri.find_first_of("?#"));
  uri = uri.starts_with(kAppOrigin) ? uri.substr(kAppOrigin.size()) : std::string_view{};
  if (uri.ends_with('/')) uri.remove_suffix(1);

  // Repair follows decoding, since escapes can produce malformed UTF-8.
  std::string path = valid_utf8(percent_decode(uri));
  if (path.empty()) return "index.html";
  // Drop the first character, which may be more than one byte.
  path.erase(0, decode_utf8_at(path, 0).length);
  return path;
}

std::string path_key(std::string_view path) {
  if (path.starts_with('/')) return std::string(path);
  std::string key = "/";
  key += path;
  return key;
}

}  // namespace marzelis

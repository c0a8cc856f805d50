#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/asset_table.h"

namespace marzelis {

// The whole of one Brotli stream, or nothing when it does not decode or ends
// before its last block.
std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> stream);

// Where the fallback line goes: standard error in the program, a buffer in tests.
using LineSink = std::function<void(std::string_view line)>;
void write_to_stderr(std::string_view line);

// The text with each control character written as \xHH, so that a line that
// quotes it stays one line.
std::string escape_controls(std::string_view text);

// The line written when a path is not in the table, the path's control
// characters escaped.
std::string fallback_line(std::string_view path);

struct AssetHit {
  std::string key;   // the key that was served
  std::string body;  // its decompressed bytes
};

// The entry that answers `path`: its own key, then with ".html", then with
// "/index.html", then "/index.html". A stream that does not decode counts as
// absent. The first miss writes the fallback line to `sink`, once.
std::optional<AssetHit> lookup_asset(const AssetTable& table, std::string_view path,
                                     const LineSink& sink);

}  // namespace marzelis

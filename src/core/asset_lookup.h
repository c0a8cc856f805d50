#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/asset_table.h"
#include "core/line_sink.h"

namespace marzelis {

// The whole of one Brotli stream, or nothing when it does not decode or ends
// before its last block.
std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> stream);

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

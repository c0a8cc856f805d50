#pragma once

// Small asset tables for the tests that serve requests, the unit tests' and
// the web view's, built at run time with real Brotli streams.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_table.h"
#include "pack/brotli_encoder.h"
#include "pack/built_asset_table.h"

namespace marzelis::testing_tables {

using namespace std::string_view_literals;

struct Entry {
  std::string key;
  std::string content;
  bool corrupt = false;  // store a stream that does not decode
  std::vector<OwnedPolicyHash> page_hashes = {};
};

inline std::vector<std::uint8_t> compressed(std::string_view content, bool corrupt) {
  std::vector<std::uint8_t> stream =
      brotli_compress(std::vector<std::uint8_t>(content.begin(), content.end()));
  if (corrupt) stream.resize(stream.size() / 2);
  return stream;
}

inline std::unique_ptr<const BuiltAssetTable> table_of(std::vector<Entry> entries,
                                                       std::vector<OwnedPolicyHash> global = {}) {
  std::vector<OwnedAssetEntry> owned;
  for (Entry& entry : entries) {
    owned.push_back(
        {entry.key, compressed(entry.content, entry.corrupt), std::move(entry.page_hashes)});
  }
  return BuiltAssetTable::build(std::move(owned), std::move(global));
}

// An entry document shaped like the page's: policy placeholder in the head,
// one script element that loads the bundle.
inline constexpr std::string_view kEntryDocument =
    "<!doctype html><html lang=\"pt-BR\"><head><meta charset=\"utf-8\">"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"__PAGE_CSP__\"></head>"
    "<body><div id=\"root\"></div><script defer=\"defer\" src=\"/static/js/main.js\"></script>"
    "</body></html>";

inline constexpr std::string_view kPng =
    "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x1E\0\0\0\x1E\x08\x06\0\0\0 __PAGE_CSP__"sv;

}  // namespace marzelis::testing_tables

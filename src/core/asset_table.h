#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marzelis {

enum class PolicyHashKind { script, style };

// One hash source of the security policy, e.g. 'sha256-...='.
struct PolicyHash {
  PolicyHashKind kind;
  std::string_view text;
};

struct AssetEntry {
  std::string_view key;                     // absolute path, "/index.html"
  std::span<const std::uint8_t> brotli;     // the file as one Brotli stream
  std::span<const PolicyHash> page_hashes;  // HTML only: one per script element
};

// The compiled-in files of the page. Entries are laid out in perfect-hash slot
// order, so a lookup costs two hashes and one key comparison.
struct AssetTable {
  std::span<const AssetEntry> entries;
  std::span<const std::uint32_t> bucket_seeds;
  std::span<const PolicyHash> global_hashes;  // one per script file of the page

  // The entry whose key equals `key` byte for byte, or null.
  const AssetEntry* find(std::string_view key) const;
  // The global list followed by the page list of `html_key` (if it is an entry).
  std::vector<PolicyHash> policy_hashes(std::string_view html_key) const;
};

// The page's table, defined by the code that the asset packer generates.
const AssetTable& page_assets();

}  // namespace marzelis

#pragma once

#include <cstdint>
#include <memory>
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

struct OwnedPolicyHash {
  PolicyHashKind kind;
  std::string text;
};

struct OwnedAssetEntry {
  std::string key;
  std::vector<std::uint8_t> brotli;
  std::vector<OwnedPolicyHash> page_hashes;
};

// A table assembled at run time, laid out by the same perfect hash as the
// generated one; it owns the bytes its `table` points into.
class BuiltAssetTable {
 public:
  BuiltAssetTable(const BuiltAssetTable&) = delete;
  BuiltAssetTable& operator=(const BuiltAssetTable&) = delete;

  // Null when two entries share a key.
  static std::unique_ptr<const BuiltAssetTable> build(std::vector<OwnedAssetEntry> entries,
                                                      std::vector<OwnedPolicyHash> global_hashes);

  const AssetTable& table() const { return table_; }

 private:
  BuiltAssetTable() = default;

  std::vector<OwnedAssetEntry> owned_entries_;
  std::vector<OwnedPolicyHash> owned_global_;
  std::vector<std::vector<PolicyHash>> page_views_;
  std::vector<PolicyHash> global_view_;
  std::vector<AssetEntry> entries_;
  std::vector<std::uint32_t> bucket_seeds_;
  AssetTable table_;
};

// The CSP hash source of `bytes`: "'sha256-", the Base64 of the digest, "'".
std::string sha256_source(std::string_view bytes);

// `bytes` as one Brotli stream at the best quality.
std::vector<std::uint8_t> brotli_compress(std::span<const std::uint8_t> bytes);

}  // namespace marzelis

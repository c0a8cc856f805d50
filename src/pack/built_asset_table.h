#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/asset_table.h"

namespace marzelis {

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

}  // namespace marzelis

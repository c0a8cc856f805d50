/*
 * Finds entries by perfect hash and joins the shared policy hashes with those of one page.
 */
#include "core/asset_table.h"

#include "core/perfect_hash.h"

namespace marzelis {

const AssetEntry* AssetTable::find(std::string_view key) const {
  if (entries.empty()) {
    return nullptr;
  }
  const AssetEntry& entry = entries[perfect_hash_slot(key, bucket_seeds, entries.size())];
  // A string that is no key still hashes to some slot, so only this comparison tells a hit from a
  // miss.
  return entry.key == key ? &entry : nullptr;
}

std::vector<PolicyHash> AssetTable::policy_hashes(std::string_view html_key) const {
  std::vector<PolicyHash> hashes(global_hashes.begin(), global_hashes.end());
  if (const AssetEntry* entry = find(html_key)) {
    hashes.insert(hashes.end(), entry->page_hashes.begin(), entry->page_hashes.end());
  }
  return hashes;
}

}  // namespace marzelis

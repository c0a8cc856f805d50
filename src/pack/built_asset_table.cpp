/*
 * Lays asset entries out in the slots a perfect hash picks for their keys and points a table of
 * views at them. The built object holds both the strings and bytes and the views into them, so the
 * views are made only once the owned data is in its final place.
 */
#include "pack/built_asset_table.h"

#include "pack/perfect_hash_builder.h"

namespace marzelis {

namespace {

std::vector<PolicyHash> view_of(const std::vector<OwnedPolicyHash>& owned) {
  std::vector<PolicyHash> views;
  views.reserve(owned.size());
  for (const auto& hash : owned) {
    views.push_back({hash.kind, hash.text});
  }
  return views;
}

}  // namespace

std::unique_ptr<const BuiltAssetTable> BuiltAssetTable::build(
    std::vector<OwnedAssetEntry> entries, std::vector<OwnedPolicyHash> global_hashes) {
  std::vector<std::string_view> keys;
  keys.reserve(entries.size());
  for (const auto& entry : entries) {
    keys.push_back(entry.key);
  }
  auto hash = build_perfect_hash(keys);
  if (!hash) {
    return nullptr;
  }

  std::unique_ptr<BuiltAssetTable> built(new BuiltAssetTable());
  // Moving the vector keeps its elements where they are, so the string_views in keys stay usable
  // too.
  built->owned_entries_ = std::move(entries);
  built->owned_global_ = std::move(global_hashes);
  built->bucket_seeds_ = std::move(hash->bucket_seeds);
  built->global_view_ = view_of(built->owned_global_);

  const std::size_t n = built->owned_entries_.size();
  // Sized once up front: growing page_views_ or entries_ later could leave the table's views
  // dangling.
  built->page_views_.resize(n);
  built->entries_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const OwnedAssetEntry& owned = built->owned_entries_[i];
    built->page_views_[i] = view_of(owned.page_hashes);
    // page_views_ follows the input order, entries_ the slot order.
    built->entries_[hash->slot_of_key[i]] = {owned.key, owned.brotli, built->page_views_[i]};
  }
  built->table_ = {built->entries_, built->bucket_seeds_, built->global_view_};
  return built;
}

}  // namespace marzelis

#include "core/asset_table.h"

#include <brotli/encode.h>
#include <glib.h>

#include "core/perfect_hash.h"

namespace marzelis {

const AssetEntry* AssetTable::find(std::string_view key) const {
  if (entries.empty()) {
    return nullptr;
  }
  const AssetEntry& entry = entries[perfect_hash_slot(key, bucket_seeds, entries.size())];
  return entry.key == key ? &entry : nullptr;
}

std::vector<PolicyHash> AssetTable::policy_hashes(std::string_view html_key) const {
  std::vector<PolicyHash> hashes(global_hashes.begin(), global_hashes.end());
  if (const AssetEntry* entry = find(html_key)) {
    hashes.insert(hashes.end(), entry->page_hashes.begin(), entry->page_hashes.end());
  }
  return hashes;
}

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
  built->owned_entries_ = std::move(entries);
  built->owned_global_ = std::move(global_hashes);
  built->bucket_seeds_ = std::move(hash->bucket_seeds);
  built->global_view_ = view_of(built->owned_global_);

  const std::size_t n = built->owned_entries_.size();
  built->page_views_.resize(n);
  built->entries_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const OwnedAssetEntry& owned = built->owned_entries_[i];
    built->page_views_[i] = view_of(owned.page_hashes);
    built->entries_[hash->slot_of_key[i]] = {owned.key, owned.brotli, built->page_views_[i]};
  }
  built->table_ = {built->entries_, built->bucket_seeds_, built->global_view_};
  return built;
}

std::string sha256_source(std::string_view bytes) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data()),
                    static_cast<gssize>(bytes.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  gchar* base64 = g_base64_encode(digest, length);
  std::string source = std::string("'sha256-") + base64 + "'";
  g_free(base64);
  return source;
}

std::vector<std::uint8_t> brotli_compress(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()));
  std::size_t size = out.size();
  // Large windows keep a source map of a megabyte and more in one window.
  if (BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC,
                            bytes.size(), bytes.data(), &size, out.data()) == BROTLI_FALSE) {
    return {};
  }
  out.resize(size);
  return out;
}

}  // namespace marzelis

#include "core/perfect_hash.h"

namespace marzelis {

namespace {

constexpr std::uint64_t kFnvOffset = 14695981039346656037ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;
// Seed 0 picks the bucket; bucket seeds start at 1 so the two hashes differ.
constexpr std::uint32_t kBucketSeed = 0;

}  // namespace

std::uint64_t fnv1a(std::string_view bytes, std::uint32_t seed) {
  std::uint64_t hash = kFnvOffset;
  for (int shift = 0; shift < 32; shift += 8) {
    hash = (hash ^ ((seed >> shift) & 0xFFU)) * kFnvPrime;
  }
  for (char c : bytes) {
    hash = (hash ^ static_cast<unsigned char>(c)) * kFnvPrime;
  }
  // FNV's low bits mix poorly; fold the high half in before any modulo.
  return hash ^ (hash >> 32);
}

std::size_t perfect_hash_bucket(std::string_view key, std::size_t bucket_count) {
  return static_cast<std::size_t>(fnv1a(key, kBucketSeed) % bucket_count);
}

std::size_t perfect_hash_slot(std::string_view key, std::span<const std::uint32_t> bucket_seeds,
                              std::size_t slot_count) {
  if (slot_count == 0 || bucket_seeds.empty()) {
    return 0;
  }
  const std::uint32_t seed = bucket_seeds[perfect_hash_bucket(key, bucket_seeds.size())];
  return static_cast<std::size_t>(fnv1a(key, seed) % slot_count);
}

}  // namespace marzelis

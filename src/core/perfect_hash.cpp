#include "core/perfect_hash.h"

#include <algorithm>
#include <numeric>

namespace marzelis {

namespace {

constexpr std::uint64_t kFnvOffset = 14695981039346656037ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;
// Seed 0 picks the bucket; bucket seeds start at 1 so the two hashes differ.
constexpr std::uint32_t kBucketSeed = 0;
constexpr std::uint32_t kMaxSeed = 1U << 24;

std::size_t bucket_of(std::string_view key, std::size_t bucket_count) {
  return static_cast<std::size_t>(fnv1a(key, kBucketSeed) % bucket_count);
}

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

std::size_t perfect_hash_slot(std::string_view key, std::span<const std::uint32_t> bucket_seeds,
                              std::size_t slot_count) {
  if (slot_count == 0 || bucket_seeds.empty()) {
    return 0;
  }
  const std::uint32_t seed = bucket_seeds[bucket_of(key, bucket_seeds.size())];
  return static_cast<std::size_t>(fnv1a(key, seed) % slot_count);
}

std::optional<PerfectHash> build_perfect_hash(std::span<const std::string_view> keys) {
  const std::size_t n = keys.size();
  PerfectHash result;
  result.slot_of_key.assign(n, 0);
  if (n == 0) {
    return result;
  }
  std::vector<std::string_view> sorted(keys.begin(), keys.end());
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
    return std::nullopt;
  }
  const std::size_t bucket_count = (n + 1) / 2;
  std::vector<std::vector<std::size_t>> buckets(bucket_count);
  for (std::size_t i = 0; i < n; ++i) {
    buckets[bucket_of(keys[i], bucket_count)].push_back(i);
  }
  // Largest buckets first, while most slots are still free.
  std::vector<std::size_t> order(bucket_count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return buckets[a].size() > buckets[b].size();
  });

  result.bucket_seeds.assign(bucket_count, 1);
  std::vector<bool> taken(n, false);
  std::vector<std::size_t> slots;
  for (std::size_t b : order) {
    const auto& members = buckets[b];
    if (members.empty()) {
      continue;
    }
    bool placed = false;
    for (std::uint32_t seed = 1; seed < kMaxSeed && !placed; ++seed) {
      slots.clear();
      placed = true;
      for (std::size_t i : members) {
        const auto slot = static_cast<std::size_t>(fnv1a(keys[i], seed) % n);
        if (taken[slot] || std::find(slots.begin(), slots.end(), slot) != slots.end()) {
          placed = false;
          break;
        }
        slots.push_back(slot);
      }
      if (placed) {
        result.bucket_seeds[b] = seed;
        for (std::size_t k = 0; k < members.size(); ++k) {
          taken[slots[k]] = true;
          result.slot_of_key[members[k]] = slots[k];
        }
      }
    }
    if (!placed) {
      return std::nullopt;
    }
  }
  return result;
}

}  // namespace marzelis

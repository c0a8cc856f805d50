/*
 * Finds, for n keys, a seed per bucket such that hashing each key with its bucket's seed fills the
 * n slots without a collision. Keys are first spread over buckets, then the buckets are placed one
 * by one, each trying seeds from 1 upwards against the slots already taken. The result depends
 * only on the keys and their order.
 */
#include "pack/perfect_hash_builder.h"

#include <algorithm>
#include <numeric>

#include "core/perfect_hash.h"

namespace marzelis {
namespace {

constexpr std::uint32_t kMaxSeed = 1U << 24;

}  // namespace

std::optional<PerfectHash> build_perfect_hash(std::span<const std::string_view> keys) {
  const std::size_t n = keys.size();
  PerfectHash result;
  result.slot_of_key.assign(n, 0);
  if (n == 0) {
    return result;
  }
  std::vector<std::string_view> sorted(keys.begin(), keys.end());
  std::sort(sorted.begin(), sorted.end());
  // Equal keys share a bucket and hash alike under any seed, so without this test the search would
  // run through every seed in vain.
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
    return std::nullopt;
  }
  // About two keys a bucket, rounded up: 5 keys give 3 buckets, and 1 key still gets one.
  const std::size_t bucket_count = (n + 1) / 2;
  std::vector<std::vector<std::size_t>> buckets(bucket_count);
  for (std::size_t i = 0; i < n; ++i) {
    buckets[perfect_hash_bucket(keys[i], bucket_count)].push_back(i);
  }
  // Largest buckets first, while most slots are still free.
  std::vector<std::size_t> order(bucket_count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return buckets[a].size() > buckets[b].size();
  });

  // Empty buckets keep seed 1, as no search runs for them.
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
        // A slot may be lost to an earlier bucket or to another key of this one; taken does not
        // show the latter until the whole bucket fits.
        if (taken[slot] || std::find(slots.begin(), slots.end(), slot) != slots.end()) {
          placed = false;
          break;
        }
        slots.push_back(slot);
      }
      if (placed) {
        result.bucket_seeds[b] = seed;
        // Slots are claimed only now, so a failed seed leaves nothing to undo.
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

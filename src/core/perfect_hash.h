#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace marzelis {

// Hash-and-displace perfect hashing: a first hash picks a bucket, the bucket's
// seed picks the slot. There are as many slots as keys, so a table laid out in
// slot order needs one key comparison per lookup.

// Seeded 64-bit FNV-1a.
std::uint64_t fnv1a(std::string_view bytes, std::uint32_t seed);

// The slot of `key` for a hash built over `slot_count` keys (0 when there are none).
std::size_t perfect_hash_slot(std::string_view key, std::span<const std::uint32_t> bucket_seeds,
                              std::size_t slot_count);

struct PerfectHash {
  std::vector<std::uint32_t> bucket_seeds;  // one per bucket
  std::vector<std::size_t> slot_of_key;     // slot_of_key[i]: the slot of keys[i]
};

// Builds the hash for distinct keys; nothing when two keys are equal or no seed
// separates a bucket's keys.
std::optional<PerfectHash> build_perfect_hash(std::span<const std::string_view> keys);

}  // namespace marzelis

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace marzelis {

// Hash-and-displace perfect hashing: a first hash picks a bucket, the bucket's
// seed picks the slot. There are as many slots as keys, so a table laid out in
// slot order needs one key comparison per lookup.

// Seeded 64-bit FNV-1a.
std::uint64_t fnv1a(std::string_view bytes, std::uint32_t seed);

// The bucket of `key` among `bucket_count` buckets.
std::size_t perfect_hash_bucket(std::string_view key, std::size_t bucket_count);

// The slot of `key` for a hash built over `slot_count` keys (0 when there are none).
std::size_t perfect_hash_slot(std::string_view key, std::span<const std::uint32_t> bucket_seeds,
                              std::size_t slot_count);

}  // namespace marzelis

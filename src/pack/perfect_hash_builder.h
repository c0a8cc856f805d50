#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace marzelis {

// The layout of a hash-and-displace table (core/perfect_hash.h): both the
// generated table and a table built at run time are laid out by it.
struct PerfectHash {
  std::vector<std::uint32_t> bucket_seeds;  // one per bucket
  std::vector<std::size_t> slot_of_key;     // slot_of_key[i]: the slot of keys[i]
};

// Builds the hash for distinct keys; nothing when two keys are equal or no seed
// separates a bucket's keys.
std::optional<PerfectHash> build_perfect_hash(std::span<const std::string_view> keys);

}  // namespace marzelis

/*
 * Checks that the builder and the lookup agree. The builder chooses bucket seeds and gives each
 * key a slot; the lookup, given just the key, the seeds and the number of keys, has to arrive at
 * the same slot.
 */
#include "core/perfect_hash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "pack/perfect_hash_builder.h"

namespace marzelis {
namespace {

// The views point into the strings, so the keys must outlive them.
std::vector<std::string_view> views(const std::vector<std::string>& keys) {
  return {keys.begin(), keys.end()};
}

TEST(PerfectHash, EveryKeyGetsItsOwnSlotAndTheLookupAgrees) {
  for (std::size_t n : {1U, 2U, 3U, 20U, 257U}) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < n; ++i) {
      keys.push_back("/static/js/" + std::to_string(i) + ".chunk.js");
    }
    const auto hash = build_perfect_hash(views(keys));
    ASSERT_TRUE(hash) << n;
    std::set<std::size_t> slots;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t slot = perfect_hash_slot(keys[i], hash->bucket_seeds, n);
      EXPECT_EQ(slot, hash->slot_of_key[i]) << keys[i];
      EXPECT_LT(slot, n);
      slots.insert(slot);
    }
    // With n different slots, all below n, no slot is left empty: for n = 3 they are 0, 1 and 2.
    EXPECT_EQ(slots.size(), n);
  }
}

TEST(PerfectHash, RefusesEqualKeys) {
  const std::vector<std::string> keys = {"/a", "/b", "/a"};
  // Equal keys hash alike under every seed, so no choice of seeds can part them.
  EXPECT_FALSE(build_perfect_hash(views(keys)));
}

TEST(PerfectHash, EmptyKeySetAndEmptyKey) {
  EXPECT_TRUE(build_perfect_hash({}));
  const std::vector<std::string> keys = {"", "/"};
  EXPECT_TRUE(build_perfect_hash(views(keys)));
}

TEST(PerfectHash, SeedChangesTheHash) {
  EXPECT_NE(fnv1a("/index.html", 0), fnv1a("/index.html", 1));
  // The seed has to count even when there are no bytes to mix in.
  EXPECT_NE(fnv1a("", 0), fnv1a("", 1));
}

}  // namespace
}  // namespace marzelis

/*
 * Builds tables with BuiltAssetTable and checks exact key lookup, the order of policy hashes, the
 * refusal of duplicate keys and the form of a hash source. In sample_table each entry's content is
 * its own key, compressed, so a lookup that returned another entry's bytes would show.
 */
#include "core/asset_table.h"

#include <brotli/decode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/built_asset_table.h"
#include "pack/policy_hash_source.h"
#include "scheme_tables.h"

namespace marzelis {
namespace {

using namespace std::string_view_literals;

// Some keys are close on purpose: /logo30.png and /logo310.png share the start /logo3, which is
// looked up as an absent key, and the .js key is a prefix of its .js.map.
const std::vector<std::string> kKeys = {
    "/index.html",
    "/static/js/main.1a2b3c4d.js",
    "/static/js/main.1a2b3c4d.js.map",
    "/manifest.json",
    "/favicon.ico",
    "/logo30.png",
    "/logo310.png",
    "/robots.txt",
};

std::unique_ptr<const BuiltAssetTable> sample_table() {
  std::vector<OwnedAssetEntry> entries;
  for (const auto& key : kKeys) {
    std::vector<OwnedPolicyHash> page;
    if (key == "/index.html") {
      page.push_back({PolicyHashKind::script, "'sha256-page='"});
    }
    entries.push_back({key, testing_tables::compressed(key, false), std::move(page)});
  }
  return BuiltAssetTable::build(std::move(entries), {{PolicyHashKind::script, "'sha256-bundle='"},
                                                     {PolicyHashKind::style, "'sha256-style='"}});
}

// Size goes in as the room available and comes out as the bytes written. The 4096 bytes are ample
// for keys; longer content would fail the success check.
std::string decompress(std::span<const std::uint8_t> stream) {
  std::string out(4096, '\0');
  std::size_t size = out.size();
  EXPECT_EQ(BrotliDecoderDecompress(stream.size(), stream.data(), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())),
            BROTLI_DECODER_RESULT_SUCCESS);
  out.resize(size);
  return out;
}

TEST(AssetTable, FindsEveryKeyWithItsOwnBytes) {
  const auto built = sample_table();
  ASSERT_TRUE(built);
  for (const auto& key : kKeys) {
    const AssetEntry* entry = built->table().find(key);
    ASSERT_NE(entry, nullptr) << key;
    EXPECT_EQ(entry->key, key);
    EXPECT_EQ(decompress(entry->brotli), key);
  }
}

TEST(AssetTable, AbsentKeysAndNearMissesAreNotFound) {
  const auto built = sample_table();
  // The sv suffix keeps the zero byte, making a key of 12 characters that must not match the 11 of
  // /index.html.
  for (std::string_view key : std::initializer_list<std::string_view>{
           "", "/", "index.html", "/index.htm", "/index.html/", "/INDEX.HTML", "/./index.html",
           "/index.html\0"sv, "/static/js/../js/main.1a2b3c4d.js", "/logo192.png", "/logo3"}) {
    EXPECT_EQ(built->table().find(key), nullptr) << key;
  }
  // A default-made table holds no entries and must answer null.
  EXPECT_EQ(AssetTable{}.find("/index.html"), nullptr);
}

TEST(AssetTable, PolicyHashesAreTheGlobalListThenThePageList) {
  const auto built = sample_table();
  const auto texts = [](const std::vector<PolicyHash>& hashes) {
    std::vector<std::string_view> out;
    for (const auto& hash : hashes) {
      out.push_back(hash.text);
    }
    return out;
  };
  using V = std::vector<std::string_view>;
  EXPECT_EQ(texts(built->table().policy_hashes("/index.html")),
            (V{"'sha256-bundle='", "'sha256-style='", "'sha256-page='"}));
  // A key that is not in the table still gets the global list.
  EXPECT_EQ(texts(built->table().policy_hashes("/missing.html")),
            (V{"'sha256-bundle='", "'sha256-style='"}));
  EXPECT_EQ(built->table().policy_hashes("/index.html")[1].kind, PolicyHashKind::style);
}

TEST(AssetTable, RefusesDuplicateKeys) {
  std::vector<OwnedAssetEntry> entries = {{"/a", {}, {}}, {"/a", {}, {}}};
  // Two equal keys make build return null instead of keeping one of them.
  EXPECT_FALSE(BuiltAssetTable::build(std::move(entries), {}));
}

TEST(AssetTable, Sha256SourceIsTheQuotedBase64Digest) {
  EXPECT_EQ(sha256_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(sha256_source("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
  // A digest of 32 bytes is 44 base64 characters; with "sha256-" (7) and two quotes that makes 53.
  EXPECT_EQ(sha256_source("abc").size(), 53U);
}

}  // namespace
}  // namespace marzelis

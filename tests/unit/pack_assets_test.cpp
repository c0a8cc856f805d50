// The table that the packer made from tests/unit/fixtures/packed at build time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/asset_lookup.h"
#include "core/asset_table.h"
#include "pack/policy_hash_source.h"

namespace marzelis {
namespace {

namespace fs = std::filesystem;

// The tests compare the table with the files themselves, so this has to be the folder that the
// table was packed from.
const fs::path kFolder = MARZELIS_PACKED_FIXTURE;

// Binary mode keeps the bytes exact. A file that cannot be opened reads as an empty string.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> texts(const std::vector<PolicyHash>& hashes) {
  std::vector<std::string> out;
  for (const auto& hash : hashes) {
    // Both lists checked through this helper are expected to hold script hashes alone, so the kind
    // is tested here while the texts are copied.
    EXPECT_EQ(hash.kind, PolicyHashKind::script);
    out.emplace_back(hash.text);
  }
  return out;
}

TEST(PackAssets, EveryFileIsOneStreamOfItsExactBytes) {
  std::size_t files = 0;
  for (const auto& item : fs::recursive_directory_iterator(kFolder)) {
    if (!item.is_regular_file()) continue;
    ++files;
    // The key is the path below the folder with forward slashes and a leading one, such as
    // "/static/js/main.js".
    const std::string key = "/" + item.path().lexically_relative(kFolder).generic_string();
    const AssetEntry* entry = page_assets().find(key);
    ASSERT_NE(entry, nullptr) << key;
    EXPECT_FALSE(entry->brotli.empty()) << key;  // even the empty file is a stream
    EXPECT_EQ(brotli_decompress(entry->brotli), read(item.path())) << key;
  }
  // The loop proves that no file is missing from the table; the equal count proves that the table
  // holds nothing more.
  EXPECT_EQ(page_assets().entries.size(), files);
}

TEST(PackAssets, ScriptFilesHashedEntryScriptsFirstThenChunks) {
  // The order is not that of the names: "0.chunk.js" would sort before "main.js" but comes last,
  // because chunks follow the entry scripts.
  EXPECT_EQ(texts({page_assets().global_hashes.begin(), page_assets().global_hashes.end()}),
            (std::vector<std::string>{sha256_source(read(kFolder / "static/js/main.js")),
                                      sha256_source(read(kFolder / "static/js/zz.js")),
                                      sha256_source(read(kFolder / "static/js/0.chunk.js"))}));
}

TEST(PackAssets, HtmlPageListHasOneHashPerScriptElement) {
  const AssetEntry* index = page_assets().find("/index.html");
  ASSERT_NE(index, nullptr);
  // The first hash is the digest of no text at all, so a script element with nothing inside still
  // takes a place in the list.
  EXPECT_EQ(texts({index->page_hashes.begin(), index->page_hashes.end()}),
            (std::vector<std::string>{sha256_source(""), sha256_source("window.inline = 1;")}));
  EXPECT_TRUE(page_assets().find("/empty.txt")->page_hashes.empty());
}

}  // namespace
}  // namespace marzelis

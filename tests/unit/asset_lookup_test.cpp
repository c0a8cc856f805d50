/*
 * Checks how a path becomes a served asset: decompressing a stream, trying keys in order, and
 * writing the fallback line on a first miss. Entries made by entry() hold a text naming their own
 * key, so expect_lookups can tell from the body alone that the right one was served. Each case
 * also states whether the line is written.
 */
#include "core/asset_lookup.h"

#include <gtest/gtest.h>

#include <random>

#include "scheme_tables.h"

namespace marzelis {
namespace {

using testing_tables::compressed;
using testing_tables::Entry;
using testing_tables::table_of;

// Text that compresses well followed by noise that does not, so that both the
// input and the output span many 4096-byte steps.
std::string large_content() {
  std::string content;
  for (int i = 0; i < 3000; ++i) content += "register " + std::to_string(i) + "\n";
  // The fixed seed gives the same bytes on every run, so the stream sizes tested below do not
  // vary.
  std::mt19937 noise(7);
  for (int i = 0; i < 20000; ++i) content += static_cast<char>(noise());
  return content;
}

TEST(BrotliDecompress, RoundTripsWholeStreams) {
  for (const std::string& content : {std::string(), std::string("x"), large_content()}) {
    const auto stream = compressed(content, false);
    // Even empty content compresses to a stream of at least one byte, which keeps an empty body
    // apart from a broken stream.
    ASSERT_FALSE(stream.empty());
    EXPECT_EQ(brotli_decompress(stream), content) << content.size() << " bytes";
  }
}

TEST(BrotliDecompress, BrokenStreamsAreNothing) {
  const auto stream = compressed(large_content(), false);
  // Makes sure that the cut at 4096 bytes falls well inside the stream.
  ASSERT_GT(stream.size(), 8192u);
  // Ends early: cut inside the first step, at a step boundary, and one byte short.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, stream.size() - 1}) {
    EXPECT_EQ(brotli_decompress(std::span(stream).first(size)), std::nullopt) << size;
  }
  const std::vector<std::uint8_t> garbage(100, 0xFF);
  EXPECT_EQ(brotli_decompress(garbage), std::nullopt);
}

TEST(FallbackLine, NamesThePathTwice) {
  EXPECT_EQ(fallback_line("logo192.png"),
            "Asset `logo192.png` not found; fallback to logo192.png.html\n");
}

// Newline, escape, delete and tab each turn into a backslash, an x and two lowercase hex digits,
// so 0x0A reads \x0a. The UTF-8 bytes C3 A9 pass unchanged. Both places that name the path are
// escaped alike.
TEST(FallbackLine, ControlCharactersOfThePathCannotBreakTheLine) {
  EXPECT_EQ(fallback_line("a\nb\x1B[2J\x7F\t\xC3\xA9"),
            "Asset `a\\x0ab\\x1b[2J\\x7f\\x09\xC3\xA9` not found; fallback to "
            "a\\x0ab\\x1b[2J\\x7f\\x09\xC3\xA9.html\n");
}

struct LookupCase {
  std::string_view path;
  std::optional<std::string_view> served_key;
  bool writes_line;
};

// The line is expected for the path as asked, not for the key served in the end.
void expect_lookups(const AssetTable& table, std::span<const LookupCase> cases) {
  for (const LookupCase& c : cases) {
    std::vector<std::string> lines;
    const auto hit =
        lookup_asset(table, c.path, [&](std::string_view line) { lines.emplace_back(line); });
    if (c.served_key) {
      ASSERT_TRUE(hit) << c.path;
      EXPECT_EQ(hit->key, *c.served_key) << c.path;
      // Each served body is its own entry's content, decompressed.
      EXPECT_EQ(hit->body, "content of " + hit->key) << c.path;
    } else {
      EXPECT_FALSE(hit) << c.path;
    }
    if (c.writes_line) {
      EXPECT_EQ(lines, std::vector{fallback_line(c.path)}) << c.path;
    } else {
      EXPECT_TRUE(lines.empty()) << c.path;
    }
  }
}

Entry entry(std::string key, bool corrupt = false) { return {key, "content of " + key, corrupt}; }

// For "stale" the keys run /stale (absent), /stale.html (does not decode), then /stale/index.html,
// which is served; two misses still write one line. "guide" has both forms, and /guide.html wins
// because it is tried first.
TEST(AssetLookup, TriesTheFourKeysInOrderAndWritesTheLineOnceAtTheFirstMiss) {
  const auto table = table_of({
      entry("/index.html"),
      entry("/logo30.png"),
      entry("/about.html"),
      entry("/docs/index.html"),
      entry("/guide.html"),
      entry("/guide/index.html"),
      entry("/broken.png", true),
      entry("/stale.html", true),
      entry("/stale/index.html"),
  });
  ASSERT_TRUE(table);
  const LookupCase cases[] = {
      {"index.html", "/index.html", false},
      {"logo30.png", "/logo30.png", false},
      {"/logo30.png", "/logo30.png", false},
      {"about", "/about.html", true},
      {"docs", "/docs/index.html", true},
      {"guide", "/guide.html", true},
      {"logo192.png", "/index.html", true},
      {"LOGO30.PNG", "/index.html", true},
      {"./logo30.png", "/index.html", true},
      {"logo30.png/", "/index.html", true},
      // A stream that does not decode is a miss like an absent key.
      {"broken.png", "/index.html", true},
      {"stale", "/stale/index.html", true},
  };
  expect_lookups(table->table(), cases);
}

TEST(AssetLookup, FailsWhenTheEntryDocumentCannotBeProduced) {
  const auto without_index = table_of({entry("/logo30.png"), entry("/about.html")});
  const auto broken_index = table_of({entry("/index.html", true), entry("/logo30.png")});
  ASSERT_TRUE(without_index && broken_index);
  const LookupCase cases[] = {
      {"logo30.png", "/logo30.png", false},
      {"about", "/about.html", true},
      {"index.html", std::nullopt, true},
      {"missing", std::nullopt, true},
  };
  expect_lookups(without_index->table(), cases);
  // The "about" case is left out for this table: it has no /about.html, so that path would end at
  // the broken entry document.
  expect_lookups(broken_index->table(), std::span(cases).subspan(0, 1));
  expect_lookups(broken_index->table(), std::span(cases).subspan(2));
}

}  // namespace
}  // namespace marzelis

// A real web view whose app scheme serves a table that cannot produce its
// entry document: every load that needs it fails with the scheme's own error,
// nothing crashes, and the table's other entries are still served.

#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/app_origin.h"
#include "core/asset_table.h"
#include "pack/built_asset_table.h"
#include "scheme_tables.h"
#include "web_view_fixture.h"

namespace marzelis::testing {
namespace {

constexpr std::string_view kRobots = "User-agent: *\nDisallow:\n";

class EntryDocumentFault : public WebViewTest {
 protected:
  // Serves `table` at the bare origin, then checks that the entry document
  // and any fallback to it fail while another entry is served. A crash of the
  // web process fails the test through the fixture.
  void expect_only_the_entry_document_fails(const AssetTable& table) {
    const std::string origin(kAppOrigin);
    const std::string failure =
        std::string(g_quark_to_string(G_FILE_ERROR)) + "/0: Could not get requested file.";
    EXPECT_FALSE(load(table, "default-src 'self'"));
    EXPECT_EQ(load_error(), failure) << origin;
    for (const std::string& uri : {origin + "/index.html", origin + "/nothing/here?x=1"}) {
      EXPECT_FALSE(navigate(uri));
      EXPECT_EQ(load_error(), failure) << uri;
    }
    const std::string robots = origin + "/robots.txt";
    EXPECT_TRUE(navigate(robots)) << robots << ": " << load_error().value_or("timeout");
  }

  // Outlives the view that serves it: the fixture lets the view go first.
  std::unique_ptr<const BuiltAssetTable> built_;
};

TEST_F(EntryDocumentFault, CompiledInTableWithoutEntryDocument) {
  const AssetTable& table = page_assets();
  ASSERT_EQ(table.find("/index.html"), nullptr);
  ASSERT_NE(table.find("/robots.txt"), nullptr);
  expect_only_the_entry_document_fails(table);
}

TEST_F(EntryDocumentFault, EntryDocumentThatDoesNotDecode) {
  built_ = testing_tables::table_of({{"/index.html", "<!doctype html><title>x</title>", true},
                                     {"/robots.txt", std::string(kRobots)}});
  ASSERT_TRUE(built_);
  expect_only_the_entry_document_fails(built_->table());
}

}  // namespace
}  // namespace marzelis::testing

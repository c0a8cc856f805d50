/*
 * Checks how absolute URLs are split into their parts, which texts are refused, and which address
 * a page setting leads to.
 */
#include "core/url.h"

#include <gtest/gtest.h>

namespace marzelis {
namespace {

TEST(Url, ParsesAnAbsoluteUrl) {
  const auto url = parse_url("http://127.0.0.1:1420");
  ASSERT_TRUE(url) << url.error().description;
  EXPECT_EQ(url->scheme, "http");
  EXPECT_EQ(url->host, "127.0.0.1");
  EXPECT_EQ(url->port, 1420);
  // The text stays as it was given, with no "/" added for the empty path.
  EXPECT_EQ(url->text, "http://127.0.0.1:1420");
}

// Among these are a missing scheme, an unclosed IPv6 bracket and a port above 65535.
TEST(Url, RejectsWhatIsNotAnAbsoluteUrl) {
  for (const char* text :
       {"", "127.0.0.1:1420/", "relative/path", "http://[::1", "http://host:99999999"}) {
    const auto url = parse_url(text);
    ASSERT_FALSE(url) << text;
    EXPECT_FALSE(url.error().description.empty());
  }
}

// A path gives the same single "/" after the host whether or not it starts with one.
TEST(PageUrl, MapsTheEntryPathToTheBareOriginAndResolvesOthers) {
  EXPECT_EQ(page_url(AppPath{"index.html"}), "marzelis://app");
  EXPECT_EQ(page_url(AppPath{"other.html"}), "marzelis://app/other.html");
  EXPECT_EQ(page_url(AppPath{"/deep/page.html?q=1"}), "marzelis://app/deep/page.html?q=1");
  EXPECT_EQ(page_url(ExternalUrl{"https://example.test/x"}), "https://example.test/x");
}

}  // namespace
}  // namespace marzelis

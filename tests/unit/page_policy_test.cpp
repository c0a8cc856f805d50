// The page's own compiled-in table, served with the program's policy.

#include <glib.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "core/app_scheme_answer.h"
#include "core/asset_table.h"
#include "core/html_policy.h"

namespace marzelis {
namespace {

constexpr std::string_view kConfigured =
    "default-src blob: data: filesystem: ws: wss: http: https: marzelis: 'unsafe-eval' "
    "'unsafe-inline' 'self' img-src: 'self'";

std::string hash_source(std::string_view content) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(content.data()),
                    static_cast<gssize>(content.size()));
  guint8 digest[32];
  gsize size = sizeof digest;
  g_checksum_get_digest(checksum, digest, &size);
  g_checksum_free(checksum);
  gchar* base64 = g_base64_encode(digest, size);
  std::string source = "'sha256-" + std::string(base64) + "'";
  g_free(base64);
  return source;
}

struct Served {
  SchemeResponse response;
  std::vector<std::string> lines;
};

Served serve(std::string_view uri) {
  Served served;
  SchemeAnswer answer =
      answer_app_request(page_assets(), kConfigured, uri,
                         [&](std::string_view line) { served.lines.emplace_back(line); });
  EXPECT_TRUE(std::holds_alternative<SchemeResponse>(answer)) << uri;
  if (auto* response = std::get_if<SchemeResponse>(&answer)) served.response = std::move(*response);
  return served;
}

// The key of the one entry whose key matches `pattern`.
std::string key_matching(const std::string& pattern) {
  std::vector<std::string> keys;
  for (const AssetEntry& entry : page_assets().entries) {
    if (std::regex_match(std::string(entry.key), std::regex(pattern))) keys.emplace_back(entry.key);
  }
  EXPECT_EQ(keys.size(), 1u) << pattern;
  return keys.empty() ? "" : keys.front();
}

TEST(PagePolicy, EntryDocumentCarriesOnePolicyAdmittingTheScriptsByHash) {
  const Served served = serve("marzelis://app");
  EXPECT_TRUE(served.lines.empty());
  EXPECT_EQ(served.response.content_type, "text/html");
  const std::string& html = served.response.body;
  EXPECT_EQ(html.find("__PAGE_CSP__"), std::string::npos);

  const std::regex meta("<meta http-equiv=\"Content-Security-Policy\" content=\"([^\"]*)\"");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, meta)) << html;
  EXPECT_FALSE(std::regex_search(m.suffix().str(), meta));

  const std::string bundle = key_matching("/static/js/main\\.[0-9a-z]+\\.js");
  const std::string chunk = key_matching("/static/js/[^/]+\\.chunk\\.js");
  std::map<std::string, std::vector<std::string>> directives;
  for (const PolicyDirective& d : parse_policy(m[1].str())) directives[d.name] = d.sources;
  EXPECT_EQ(directives,
            (std::map<std::string, std::vector<std::string>>{
                {"default-src",
                 {"blob:", "data:", "filesystem:", "ws:", "wss:", "http:", "https:", "marzelis:",
                  "'unsafe-eval'", "'unsafe-inline'", "'self'", "img-src:", "'self'"}},
                {"script-src",
                 {"'self'", hash_source(serve("marzelis://app" + bundle).response.body),
                  hash_source(serve("marzelis://app" + chunk).response.body), hash_source("")}}}));
  EXPECT_EQ(hash_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
}

TEST(PagePolicy, EveryEntryIsServedWithItsType) {
  const std::pair<std::string, std::string_view> types[] = {
      {"/index\\.html", "text/html"},
      {"/static/js/[^/]+\\.js", "text/javascript"},
      {".*\\.map|.*\\.LICENSE\\.txt|/robots\\.txt", "text/html"},
      {"/(asset-)?manifest\\.json", "application/json"},
      {"/favicon\\.ico", "image/vnd.microsoft.icon"},
      {"/(icon|logo[0-9]+)\\.png", "image/png"},
  };
  ASSERT_EQ(page_assets().entries.size(), 20u);
  for (const AssetEntry& entry : page_assets().entries) {
    const std::string key(entry.key);
    const auto type = std::find_if(std::begin(types), std::end(types), [&](const auto& t) {
      return std::regex_match(key, std::regex(t.first));
    });
    ASSERT_NE(type, std::end(types)) << key;
    const Served served = serve("marzelis://app" + key);
    EXPECT_TRUE(served.lines.empty()) << key;
    EXPECT_EQ(served.response.content_type, type->second) << key;
  }
  // Missing files fall back to the entry document.
  const Served touch_icon = serve("marzelis://app/logo192.png");
  EXPECT_EQ(touch_icon.lines, std::vector<std::string>{
                                  "Asset `logo192.png` not found; fallback to logo192.png.html\n"});
  EXPECT_EQ(touch_icon.response.content_type, "text/html");
  EXPECT_EQ(touch_icon.response.body, serve("marzelis://app").response.body);
}

}  // namespace
}  // namespace marzelis

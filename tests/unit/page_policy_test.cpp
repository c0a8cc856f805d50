// The page's own compiled-in table, served with the program's policy.

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "core/app_origin.h"
#include "core/app_scheme_answer.h"
#include "core/asset_table.h"
#include "core/html_policy.h"
#include "pack/policy_hash_source.h"

namespace marzelis {
namespace {

// The answer together with the lines reported while it was made. A fallback reports a line, so an
// empty list means that the file itself was found.
struct Served {
  SchemeResponse response;
  std::vector<std::string> lines;
};

Served serve(std::string_view uri) {
  Served served;
  SchemeAnswer answer =
      answer_app_request(page_assets(), kAppPolicy, uri,
                         [&](std::string_view line) { served.lines.emplace_back(line); });
  EXPECT_TRUE(std::holds_alternative<SchemeResponse>(answer)) << uri;
  // Any other kind of answer has already been recorded as a failure; the caller then gets an empty
  // response, and its own checks can still run.
  if (auto* response = std::get_if<SchemeResponse>(&answer)) served.response = std::move(*response);
  return served;
}

// The key of the one entry whose key matches `pattern`.
std::string key_matching(const std::string& pattern) {
  std::vector<std::string> keys;
  for (const AssetEntry& entry : page_assets().entries) {
    // regex_match has to cover the whole key, so a pattern ending in "\\.js" does not also pick up
    // the ".js.map" beside it.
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
  // Searching again in what follows the first match shows that the page has no second policy
  // element.
  EXPECT_FALSE(std::regex_search(m.suffix().str(), meta));

  const std::string bundle = key_matching("/static/js/main\\.[0-9a-z]+\\.js");
  const std::string chunk = key_matching("/static/js/[^/]+\\.chunk\\.js");
  std::map<std::string, std::vector<std::string>> directives;
  for (const PolicyDirective& d : parse_policy(m[1].str())) directives[d.name] = d.sources;
  // The expected script hashes are computed from the bodies as served, so this ties the policy to
  // the very bytes a request receives. The bundle and the chunk come from the global list and the
  // last hash from the page's own list. No nonce source appears, so this page has no nonce
  // placeholders.
  EXPECT_EQ(
      directives,
      (std::map<std::string, std::vector<std::string>>{
          {"default-src",
           {"blob:", "data:", "filesystem:", "ws:", "wss:", "http:", "https:", "marzelis:",
            "'unsafe-eval'", "'unsafe-inline'", "'self'", "img-src:", "'self'"}},
          {"script-src",
           {"'self'", sha256_source(serve("marzelis://app" + bundle).response.body),
            sha256_source(serve("marzelis://app" + chunk).response.body), sha256_source("")}}}));
  // The digests above are only as good as the helper that computes them.
  EXPECT_EQ(sha256_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(sha256_source("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
}

TEST(PagePolicy, EveryEntryIsServedWithItsType) {
  // The first pattern that covers the whole key decides. "/static/js/main.1a.js.map" fails the
  // script pattern, which must end in ".js", and goes on to the ".map" one.
  const std::pair<std::string, std::string_view> types[] = {
      {"/index\\.html", "text/html"},
      {"/static/js/[^/]+\\.js", "text/javascript"},
      {".*\\.map|.*\\.LICENSE\\.txt|/robots\\.txt", "text/html"},
      {"/(asset-)?manifest\\.json", "application/json"},
      {"/favicon\\.ico", "image/vnd.microsoft.icon"},
      {"/(icon|logo[0-9]+)\\.png", "image/png"},
  };
  // The fixed count makes an added or lost file show up here, and keeps the loop below from
  // passing on an empty table.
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
  // The reported name is the path without its leading "/", and the fallback name adds ".html" to
  // it.
  EXPECT_EQ(touch_icon.lines, std::vector<std::string>{
                                  "Asset `logo192.png` not found; fallback to logo192.png.html\n"});
  EXPECT_EQ(touch_icon.response.content_type, "text/html");
  // Two answers can be equal byte for byte because this page draws no nonces; fresh numbers would
  // make each one different.
  EXPECT_EQ(touch_icon.response.body, serve("marzelis://app").response.body);
}

}  // namespace
}  // namespace marzelis

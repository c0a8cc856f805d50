/*
 * Checks how a policy text is split into directives and joined again, and how an HTML body
 * receives its policy, nonces and hashes. Most rewritten policies are parsed again and compared as
 * maps, so the order of directives does not matter there, while the order of sources inside a
 * directive does. Nonces change from call to call, so the tests take them out of the markup and
 * look for the same numbers in the policy.
 */
#include "core/html_policy.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "core/app_origin.h"

namespace marzelis {
namespace {

using Sources = std::vector<std::string>;
using DirectiveMap = std::map<std::string, Sources>;

DirectiveMap as_map(const PolicyDirectives& directives) {
  DirectiveMap map;
  for (const PolicyDirective& directive : directives) {
    // emplace refuses a name that is already present, so two directives of one name fail here
    // instead of being hidden by the map.
    EXPECT_TRUE(map.emplace(directive.name, directive.sources).second) << directive.name;
  }
  return map;
}

struct ParseCase {
  std::string_view policy;
  DirectiveMap expected;
};

TEST(PolicyDirectives, ParsesPiecesFieldsAndRepeats) {
  // The parser does not remove repeated sources: 'self' stands twice in the first case and both
  // stay. The last case, " ; ;", splits into three empty pieces, which become one directive
  // because a repeated name replaces the earlier one.
  const ParseCase cases[] = {
      {kAppPolicy,
       {{"default-src",
         {"blob:", "data:", "filesystem:", "ws:", "wss:", "http:", "https:", "marzelis:",
          "'unsafe-eval'", "'unsafe-inline'", "'self'", "img-src:", "'self'"}}}},
      {"default-src 'self'; script-src 'none'",
       {{"default-src", {"'self'"}}, {"script-src", {"'none'"}}}},
      // Unicode white space is trimmed at both ends of a piece only.
      {"\t default-src a\xC2\xA0;\xE2\x80\x83script-src b\n",
       {{"default-src", {"a"}}, {"script-src", {"b"}}}},
      {"x a\xC2\xA0\x62", {{"x", {"a\xC2\xA0\x62"}}}},
      // Each space separates two fields, so doubled spaces give empty sources.
      {"img-src  a ", {{"img-src", {"", "a"}}}},
      // A repeated name replaces the earlier directive.
      {"x a; y b; x c d", {{"x", {"c", "d"}}, {"y", {"b"}}}},
      // Empty pieces are directives with an empty name.
      {"x a;", {{"x", {"a"}}, {"", {}}}},
      {"", {{"", {}}}},
      {" ; ;", {{"", {}}}},
  };
  for (const ParseCase& c : cases) {
    EXPECT_EQ(as_map(parse_policy(c.policy)), c.expected) << c.policy;
  }
}

TEST(PolicyDirectives, SerialisesNameSpaceSources) {
  EXPECT_EQ(serialize_policy(parse_policy(kAppPolicy)), kAppPolicy);
  // The space after a name is written even when no source follows, and an empty source leaves two
  // spaces in a row. This mirrors the parser, which keeps empty sources.
  EXPECT_EQ(serialize_policy({{"a", {}}, {"b", {"x", "", "y"}}}), "a ; b x  y");
  EXPECT_EQ(serialize_policy({}), "");
}

constexpr PolicyHash kBundle{PolicyHashKind::script, "'sha256-bundle='"};
constexpr PolicyHash kChunk{PolicyHashKind::script, "'sha256-chunk='"};
constexpr PolicyHash kStyle{PolicyHashKind::style, "'sha256-style='"};
constexpr PolicyHash kEmptyScript{PolicyHashKind::script, "'sha256-empty='"};

std::string rewritten(std::string_view body, std::optional<std::string_view> policy,
                      std::vector<PolicyHash> hashes = {}) {
  // A rewrite that fails gives no value. That is recorded as a failure and read as an empty text,
  // so the calling test can go on without touching a missing value.
  auto html = rewrite_html(body, policy, hashes);
  EXPECT_TRUE(html);
  return html.value_or("");
}

TEST(HtmlPolicy, WritesThePolicyIntoTheFirstPlaceholderOnly) {
  const std::string html = rewritten("<meta content=\"__PAGE_CSP__\"><p>__PAGE_CSP__</p>",
                                     "default-src 'self'", {kBundle, kChunk, kEmptyScript});
  const std::string prefix = "<meta content=\"";
  ASSERT_TRUE(html.starts_with(prefix)) << html;
  ASSERT_TRUE(html.ends_with("\"><p>__PAGE_CSP__</p>")) << html;
  // The policy runs from the end of the prefix to the next double quote. Its own sources use
  // single quotes, so they cannot end it early.
  const std::string policy =
      html.substr(prefix.size(), html.find('"', prefix.size()) - prefix.size());
  // The configured policy has no script-src, so one is made: 'self' first, then the hashes in the
  // order they were passed.
  EXPECT_EQ(as_map(parse_policy(policy)),
            (DirectiveMap{{"default-src", {"'self'"}},
                          {"script-src",
                           {"'self'", "'sha256-bundle='", "'sha256-chunk='", "'sha256-empty='"}}}));
}

TEST(HtmlPolicy, EachNoncePlaceholderGetsItsOwnNumberAndSource) {
  // The style hash is passed between the two script hashes to show that each kind goes to its own
  // directive and keeps its order there. The "|" marks where the markup ends and the policy
  // begins.
  const std::string html = rewritten(
      "<script nonce=\"__PAGE_SCRIPT_NONCE__\"></script><script nonce=\"__PAGE_SCRIPT_NONCE__\">"
      "</script><style nonce=\"__PAGE_STYLE_NONCE__\"></style>|__PAGE_CSP__",
      "default-src 'none'", {kBundle, kStyle, kChunk});

  const std::regex shape(
      "<script nonce=\"(\\d+)\"></script><script nonce=\"(\\d+)\"></script>"
      "<style nonce=\"(\\d+)\"></style>\\|(.*)");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(html, m, shape)) << html;
  EXPECT_NE(m[1], m[2]);
  // Turning the text into a number and back gives the same text only for a plain decimal without
  // leading zeros, and stoull throws if it does not fit.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(std::to_string(std::stoull(m[i])), m[i].str());
  // Nonces stand between 'self' and the hashes, in the order of their placeholders in the page.
  EXPECT_EQ(
      as_map(parse_policy(m[4].str())),
      (DirectiveMap{{"default-src", {"'none'"}},
                    {"script-src",
                     {"'self'", "'nonce-" + m[1].str() + "'", "'nonce-" + m[2].str() + "'",
                      "'sha256-bundle='", "'sha256-chunk='"}},
                    {"style-src", {"'self'", "'nonce-" + m[3].str() + "'", "'sha256-style='"}}}));
}

TEST(HtmlPolicy, ConfiguredScriptSourcesComeFirstAndSelfIsNotRepeated) {
  const std::string html =
      rewritten("__PAGE_CSP__", "script-src https: 'self'; style-src x", {kBundle});
  // No style nonce or style hash is involved, so style-src stays as configured and gets no 'self'.
  EXPECT_EQ(as_map(parse_policy(html)),
            (DirectiveMap{{"script-src", {"https:", "'self'", "'sha256-bundle='"}},
                          {"style-src", {"x"}}}));
}

TEST(HtmlPolicy, WithoutNoncesOrHashesThePolicyIsServedAsConfigured) {
  // This compares the raw text, so even an added script-src holding nothing but 'self' would fail.
  EXPECT_EQ(rewritten("[__PAGE_CSP__]", kAppPolicy), "[" + std::string(kAppPolicy) + "]");
}

TEST(HtmlPolicy, EveryCallDrawsFreshNonces) {
  constexpr std::string_view body = "__PAGE_SCRIPT_NONCE__";
  EXPECT_NE(rewritten(body, "default-src 'self'"), rewritten(body, "default-src 'self'"));
}

TEST(HtmlPolicy, WithoutPlaceholderOnlyTheNoncesAreWritten) {
  const std::string html =
      rewritten("<script nonce=\"__PAGE_SCRIPT_NONCE__\"></script>", kAppPolicy, {kBundle});
  EXPECT_TRUE(std::regex_match(html, std::regex("<script nonce=\"\\d+\"></script>"))) << html;
}

TEST(HtmlPolicy, WithoutPolicyOnlyMalformedUtf8IsReplaced) {
  constexpr std::string_view body =
      "<meta content=\"__PAGE_CSP__\"><script nonce=\"__PAGE_SCRIPT_NONCE__\">\xC3\xA9</script>";
  // With no policy given, both placeholders stay in the page as they are, although a hash was
  // passed, and the valid two-byte character is kept.
  EXPECT_EQ(rewritten(body, std::nullopt, {kBundle}), body);
  // The cut-off sequence \xE2\x82 becomes one replacement character, not one per byte. The
  // literals are split so that "b" is not read as another digit of \xFF.
  EXPECT_EQ(rewritten("a\xFF"
                      "b\xE2\x82",
                      std::nullopt),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

TEST(HtmlPolicy, MalformedUtf8IsReplacedAroundThePolicy) {
  EXPECT_EQ(rewritten("\xC0__PAGE_CSP__\xFF", "default-src 'self'"),
            "\xEF\xBF\xBD"
            "default-src 'self'\xEF\xBF\xBD");
}

}  // namespace
}  // namespace marzelis

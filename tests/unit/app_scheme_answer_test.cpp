/*
 * Drives answer_app_request against small in-memory asset tables and checks the body, the content
 * type and the fallback lines that come back. Requests go through ask(), which pairs the answer
 * with the lines written through its callback, so a test can judge both from one value. The tables
 * are built by table_of, whose result owns the data and has to outlive the use of its table(). One
 * long list of URIs covers the normal answers; the other tests cover a missing policy, nonces and
 * the two failures.
 */
#include "core/app_scheme_answer.h"

#include <gtest/gtest.h>

#include <regex>

#include "core/asset_lookup.h"
#include "core/html_policy.h"
#include "scheme_tables.h"

namespace marzelis {
namespace {

using namespace std::string_view_literals;
using testing_tables::Entry;
using testing_tables::kEntryDocument;
using testing_tables::kPng;
using testing_tables::table_of;

// There is no script-src here, yet expect_entry_document wants one: it is made while answering,
// from 'self' and the two hashes of page_like_table, and takes over neither https: nor
// 'unsafe-inline'.
constexpr std::string_view kPolicy = "default-src 'self' https: 'unsafe-inline'";
constexpr std::string_view kBundle = "(()=>{\"use strict\";var p=\"__PAGE_CSP__\";})();";
// The sv suffix takes the length from the literal. Made from a plain char pointer, the view would
// stop at the first zero byte and be empty.
constexpr std::string_view kIcon = "\0\0\1\0\x09\0\0\0\0\0\1\0 \0"sv;
constexpr std::string_view kManifest = "{\"short_name\":\"Marzelis\"}";

// The 'sha256-empty=' hash belongs to /index.html alone, while 'sha256-bundle=' is in the list for
// the whole table, passed second. Keys the cases ask for but that are absent here, such as
// /logo192.png, are what brings out the fallback.
std::unique_ptr<const BuiltAssetTable> page_like_table() {
  return table_of(
      {
          {"/index.html",
           std::string(kEntryDocument),
           false,
           {{PolicyHashKind::script, "'sha256-empty='"}}},
          {"/static/js/main.js", std::string(kBundle)},
          {"/static/js/main.js.map", "{\"version\":3,\"sources\":[]}"},
          {"/favicon.ico", std::string(kIcon)},
          {"/logo30.png", std::string(kPng)},
          {"/manifest.json", std::string(kManifest)},
          {"/robots.txt", "User-agent: *\nDisallow:\n"},
      },
      {{PolicyHashKind::script, "'sha256-bundle='"}});
}

struct Answered {
  SchemeAnswer answer;
  std::vector<std::string> lines;

  // Throws std::bad_variant_access if the answer is a SchemeFailure, so the loop over the cases
  // checks the alternative first to name the URI at fault.
  const SchemeResponse& response() const { return std::get<SchemeResponse>(answer); }
};

// A uri of nullopt stands for a request that has none, and a policy of nullopt for no policy to
// put in; leaving the policy out means kPolicy.
Answered ask(const AssetTable& table, std::optional<std::string_view> uri,
             std::optional<std::string_view> policy = kPolicy) {
  Answered answered;
  // The callback gets a view, so each line is copied into a string that lasts beyond the call.
  answered.answer = answer_app_request(
      table, policy, uri, [&](std::string_view line) { answered.lines.emplace_back(line); });
  return answered;
}

// The entry document with the served policy in place of its placeholder.
void expect_entry_document(const SchemeResponse& response, std::string_view uri) {
  const std::string_view body = response.body;
  const std::size_t at = kEntryDocument.find("__PAGE_CSP__");
  const std::string_view tail = kEntryDocument.substr(at + std::string_view("__PAGE_CSP__").size());
  // The policy's length is not known beforehand, so the body is matched from both ends and what
  // remains between them is the policy. A failure here leaves only this helper, before the substr
  // below; the caller's loop goes on.
  ASSERT_TRUE(body.starts_with(kEntryDocument.substr(0, at)) && body.ends_with(tail)) << uri;
  const std::string_view policy = body.substr(at, body.size() - at - tail.size());
  // Keyed by name, so the order of directives in the policy does not matter, but the order of
  // sources within a directive does.
  std::map<std::string, std::vector<std::string>> directives;
  for (const PolicyDirective& d : parse_policy(policy)) directives[d.name] = d.sources;
  EXPECT_EQ(directives, (std::map<std::string, std::vector<std::string>>{
                            {"default-src", {"'self'", "https:", "'unsafe-inline'"}},
                            {"script-src", {"'self'", "'sha256-bundle='", "'sha256-empty='"}}}))
      << uri;
}

struct RequestCase {
  std::string_view uri;
  std::optional<std::string_view> fallback_path;  // the P of the fallback line, if written
  std::optional<std::string_view> content;        // nothing: the served entry document
  std::string_view type;
};

TEST(AppSchemeAnswer, ServesEntriesAndFallsBackToTheEntryDocument) {
  const auto table = page_like_table();
  ASSERT_TRUE(table);
  // The extension alone does not settle the type: logo192.png falls back to the entry document and
  // is text/html, while missing.svg falls back too and stays image/svg+xml. One trailing slash is
  // dropped, so main.js/ is found, but main.js// becomes main.js/ and misses.
  const RequestCase cases[] = {
      {"marzelis://app", {}, {}, "text/html"},
      {"marzelis://app/", {}, {}, "text/html"},
      {"marzelis://app/index.html", {}, {}, "text/html"},
      {"marzelis://app?q=1", {}, {}, "text/html"},
      {"marzelis://app/#f", {}, {}, "text/html"},
      {"marzelis://app/index.html?q=1#f", {}, {}, "text/html"},
      {"marzelis://other/logo30.png", {}, {}, "text/html"},
      {"marzelis://app/index", "index", {}, "text/html"},
      {"marzelis://app/logo192.png", "logo192.png", {}, "text/html"},
      {"marzelis://app/missing.svg", "missing.svg", {}, "image/svg+xml"},
      // Non-HTML entries go out as decompressed, placeholder text included.
      {"marzelis://app/static/js/main.js", {}, kBundle, "text/javascript"},
      {"marzelis://app/static/js/main.js/", {}, kBundle, "text/javascript"},
      {"marzelis://app/static%2Fjs%2Fmain.js", {}, kBundle, "text/javascript"},
      {"marzelis://app/static/js/main.js//", "static/js/main.js/", {}, "text/html"},
      {"marzelis://app/logo30.png", {}, kPng, "image/png"},
      {"marzelis://app/favicon.ico", {}, kIcon, "image/vnd.microsoft.icon"},
      {"marzelis://app/manifest.json", {}, kManifest, "application/json"},
      {"marzelis://app/static/js/main.js.map", {}, "{\"version\":3,\"sources\":[]}", "text/html"},
      {"marzelis://app/robots.txt", {}, "User-agent: *\nDisallow:\n", "text/html"},
  };
  for (const RequestCase& c : cases) {
    const Answered answered = ask(table->table(), c.uri);
    ASSERT_TRUE(std::holds_alternative<SchemeResponse>(answered.answer)) << c.uri;
    const SchemeResponse& response = answered.response();
    EXPECT_EQ(response.content_type, c.type) << c.uri;
    if (c.content) {
      EXPECT_EQ(response.body, *c.content) << c.uri;
    } else {
      expect_entry_document(response, c.uri);
    }
    if (c.fallback_path) {
      // Comparing the whole list also catches a line written twice.
      EXPECT_EQ(answered.lines, std::vector{fallback_line(*c.fallback_path)}) << c.uri;
    } else {
      EXPECT_TRUE(answered.lines.empty()) << c.uri;
    }
  }
}

TEST(AppSchemeAnswer, WithoutPolicyTheEntryDocumentIsServedAsStored) {
  const auto table = page_like_table();
  ASSERT_TRUE(table);
  const Answered answered = ask(table->table(), "marzelis://app", std::nullopt);
  // The stored document still holds __PAGE_CSP__, so equality shows that the placeholder is left
  // alone.
  EXPECT_EQ(answered.response().body, kEntryDocument);
  EXPECT_EQ(answered.response().content_type, "text/html");
}

TEST(AppSchemeAnswer, NoncesAreDrawnAnewForEveryRequest) {
  const auto table = table_of({{"/index.html", "<script nonce=\"__PAGE_SCRIPT_NONCE__\">"}});
  ASSERT_TRUE(table);
  const std::string first = ask(table->table(), "marzelis://app").response().body;
  const std::string second = ask(table->table(), "marzelis://app").response().body;
  // regex_match has to cover the whole body, so the placeholder must have become digits and
  // nothing else may have changed.
  EXPECT_TRUE(std::regex_match(first, std::regex("<script nonce=\"\\d+\">"))) << first;
  EXPECT_NE(first, second);
}

TEST(AppSchemeAnswer, FailsWithTheTwoMessages) {
  const auto without_index = table_of({{"/logo30.png", std::string(kPng)}});
  // The third field set to true makes the stream one that does not decode, so the key exists but
  // its content cannot be produced.
  const auto broken_index = table_of({{"/index.html", std::string(kEntryDocument), true}});
  ASSERT_TRUE(without_index && broken_index);

  const Answered no_uri = ask(without_index->table(), std::nullopt);
  EXPECT_EQ(std::get<SchemeFailure>(no_uri.answer).message, "Could not get uri.");
  EXPECT_TRUE(no_uri.lines.empty());

  for (const AssetTable* table : {&without_index->table(), &broken_index->table()}) {
    for (std::string_view uri : {"marzelis://app", "marzelis://app/missing"}) {
      const Answered answered = ask(*table, uri);
      ASSERT_TRUE(std::holds_alternative<SchemeFailure>(answered.answer)) << uri;
      EXPECT_EQ(std::get<SchemeFailure>(answered.answer).message, "Could not get requested file.");
      // The line is written before the last key is tried, so it appears even when the request
      // fails, and also for the root, whose own path is index.html.
      EXPECT_EQ(answered.lines.size(), 1u) << uri;
    }
  }
  // Failure belongs to the request, not the table: an entry that is present is served without any
  // entry document.
  EXPECT_EQ(ask(without_index->table(), "marzelis://app/logo30.png").response().body, kPng);
}

}  // namespace
}  // namespace marzelis

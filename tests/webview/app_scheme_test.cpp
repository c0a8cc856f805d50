// The app scheme as the web view uses it: the compiled-in page, its served
// policy and bytes, and a small table whose document carries inline scripts;
// and the lines the page view writes.

#include <string>
#include <vector>

#include "core/app_scheme_answer.h"
#include "core/asset_table.h"
#include "core/line_sink.h"
#include "core/sandbox_probe.h"
#include "core/sandbox_verdict.h"
#include "pack/built_asset_table.h"
#include "pack/policy_hash_source.h"
#include "scheme_tables.h"
#include "web_view_fixture.h"

namespace marzelis::testing {
namespace {

// Turns text into a single-quoted JavaScript literal for scripts handed to evaluate(): /a'b comes
// out as '/a\'b'. Only the quote and the backslash are escaped, so the text must hold no line
// break, which would end such a literal early.
std::string js_string(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    // The backslash needs escaping as well: left bare at the end of the text, it would swallow the
    // closing quote.
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

using AppScheme = WebViewTest;

TEST_F(AppScheme, EntryDocumentLoadsAtTheBareOriginWithTheServedPolicy) {
  ASSERT_TRUE(load(page_assets(), kAppPolicy)) << load_error().value_or("timeout");
  EXPECT_EQ(evaluate("return document.location.protocol + '//' + document.location.host;"),
            "marzelis://app");
  EXPECT_EQ(evaluate("return document.title;"), "Marzelis");

  // The expected directive is rebuilt from the table: 'self', then each hash listed for
  // /index.html, in table order with one space before it.
  std::string script_src = "script-src 'self'";
  for (const auto& hash : page_assets().policy_hashes("/index.html"))
    script_src += " " + std::string(hash.text);
  // Joins the contents of all policy tags with a bar, so a second tag would show up in the text
  // and fail the comparison below.
  const auto served = evaluate(
      "return [...document.querySelectorAll('meta[http-equiv=\"Content-Security-Policy\"]')]"
      ".map((m) => m.content).join('|');");
  ASSERT_TRUE(served) << script_error();
  // Twelve characters is the length of "default-src " with its space; what follows them in the app
  // policy is kept as it stands.
  const std::string default_src = "default-src " + std::string(kAppPolicy.substr(12));
  // Directive order carries no meaning in a policy, so either order passes.
  EXPECT_TRUE(*served == default_src + "; " + script_src ||
              *served == script_src + "; " + default_src)
      << *served;
}

TEST_F(AppScheme, PageScriptRunsUnderTheServedPolicy) {
  ASSERT_TRUE(load(page_assets(), kAppPolicy)) << load_error().value_or("timeout");
  // The script may draw after the load has finished, so the element count is polled instead of
  // read once.
  EXPECT_TRUE(wait_for("document.getElementById('root').childElementCount > 0"))
      << "the page script drew nothing";
  // The metrics chunk, loaded on demand, comes in under the policy too.
  for (const AssetEntry& entry : page_assets().entries) {
    if (!entry.key.ends_with(".chunk.js")) continue;
    EXPECT_EQ(
        evaluate("const m = await import(" + js_string(entry.key) + "); return typeof m.onCLS;"),
        "function")
        << entry.key << ": " << script_error();
  }
  spin_for(0.5);  // violation events are queued
  EXPECT_EQ(violations(), "[]");
}

// Every entry fetched from inside the page arrives byte for byte, with the
// type the request logic gives it.
TEST_F(AppScheme, ServedBytesAndTypesMatchTheTable) {
  ASSERT_TRUE(load(page_assets(), kAppPolicy)) << load_error().value_or("timeout");
  const LineSink quiet = [](std::string_view) {};
  for (const AssetEntry& entry : page_assets().entries) {
    const std::string uri = std::string(kAppOrigin) + std::string(entry.key);
    // Asks the request logic directly, without the web view, for what the page should receive; the
    // fetch below then shows whether the same answer comes through the scheme.
    const auto answer = answer_app_request(page_assets(), kAppPolicy, uri, quiet);
    const auto* expected = std::get_if<SchemeResponse>(&answer);
    ASSERT_NE(expected, nullptr) << entry.key;
    // The page hashes the body itself and writes the digest in the quoted base64 form that
    // sha256_source gives, so two short strings are compared and no bytes have to cross from the
    // page. crypto.subtle exists only in a secure context, so the app origin has to count as one.
    const auto got = evaluate(
        "const r = await fetch(" + js_string(entry.key) +
        ");"
        "const digest = await crypto.subtle.digest('SHA-256', await r.arrayBuffer());"
        "return \"'sha256-\" + btoa(String.fromCharCode(...new Uint8Array(digest))) + \"'\";");
    ASSERT_TRUE(got) << entry.key << ": " << script_error();
    EXPECT_EQ(*got, sha256_source(expected->body)) << entry.key;
    EXPECT_EQ(response_type(uri), expected->content_type) << entry.key;
  }
}

TEST_F(AppScheme, MissingPathGetsTheEntryDocumentAndOneLine) {
  std::vector<std::string> lines;
  // Set before the load, so that lines written while the first page is served are caught.
  view_lines_ = [&](std::string_view line) { lines.emplace_back(line); };
  ASSERT_TRUE(load(page_assets(), kAppPolicy, std::string(kAppOrigin) + "/no/such/page"))
      << load_error().value_or("timeout");
  // The entry document is served in place of the missing path, not by a redirect, so the page
  // still sees the path that was asked for.
  EXPECT_EQ(evaluate("return document.location.pathname;"), "/no/such/page");
  EXPECT_EQ(evaluate("return document.title;"), "Marzelis");
  EXPECT_TRUE(wait_for("document.getElementById('root').childElementCount > 0"));
  // The view's first page may also carry the verdict on the sandbox.
  std::erase_if(lines, [](const std::string& line) { return line.starts_with("The page's"); });
  // Compares the whole list, so a line for any further request the page made by then would fail
  // the test too.
  EXPECT_EQ(lines, std::vector<std::string>{
                       "Asset `no/such/page` not found; fallback to no/such/page.html\n"});
}

using PageViewLines = WebViewTest;

// A verdict that refuses the sandbox: its line goes to the view's sink once,
// and the view's web processes run unconfined.
TEST_F(PageViewLines, UnconfinedWebProcessIsSaidThroughTheViewsSink) {
  const std::string line = unconfined_line("the test refuses it");
  SandboxVerdict refused([&] { return std::optional<std::string>(line); });
  std::string written;
  // Declared after the string its sink writes to, so the view is destroyed first.
  const shell::PageView page(shell::PageSetup{
      .assets = page_assets(),
      .policy = kAppPolicy,
      .url = std::string(kAppOrigin),
      .sandbox = refused,
      .sink = [&](std::string_view text) { written += text; },
  });
  // Checked straight after construction, with no wait: the verdict is asked for while the view is
  // being made.
  EXPECT_EQ(written, line);
  EXPECT_FALSE(
      webkit_web_context_get_sandbox_enabled(webkit_web_view_get_context(page.web_view())));
}

// Scripts of our own origin, listed hashes and nonces run; any other inline
// script and string evaluation are refused.
TEST_F(AppScheme, InlineScriptOutsideThePolicyIsRefused) {
  // One string serves both as the script's text and as the input of its hash, since a hash source
  // matches only the exact text between the tags.
  const std::string listed = "window.ran.push('listed');";
  std::vector<OwnedAssetEntry> entries;
  const auto add = [&](std::string key, std::string_view text,
                       std::vector<OwnedPolicyHash> page = {}) {
    entries.push_back({std::move(key), testing_tables::compressed(text, false), std::move(page)});
  };
  // Scripts without async or defer run in document order, which makes the recorded list
  // predictable. The hash of the unlisted script's text plus one more character is listed on
  // purpose: a near match must not let it run.
  add("/index.html",
      "<!doctype html><html><head><title>inline</title>"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"__PAGE_CSP__\">"
      "<script src=\"/own.js\"></script>"
      "<script>" +
          listed +
          "</script>"
          "<script nonce=\"__PAGE_SCRIPT_NONCE__\">window.ran.push('nonce');</script>"
          "<script>window.ran.push('unlisted');</script>"
          "<script src=\"/own.js?eval\"></script>"
          "</head><body></body></html>",
      {{PolicyHashKind::script, sha256_source("")},
       {PolicyHashKind::script, sha256_source(listed)},
       {PolicyHashKind::script, sha256_source("")},
       {PolicyHashKind::script, sha256_source("window.ran.push('unlisted');x")},
       {PolicyHashKind::script, sha256_source("")}});
  // Loaded twice, so it keeps an existing list instead of starting a new one. Only the load whose
  // address ends in ?eval tries string evaluation, and it records the error's name when that is
  // refused.
  add("/own.js",
      "window.ran = window.ran || []; window.ran.push('own');"
      "if (document.currentScript.src.endsWith('?eval'))"
      "  try { eval(\"window.ran.push('eval')\"); } catch (e) { window.ran.push(e.name); }");
  const auto table = BuiltAssetTable::build(std::move(entries), {});
  ASSERT_TRUE(table);

  ASSERT_TRUE(load(table->table(), kAppPolicy)) << load_error().value_or("timeout");
  // In order: the first own.js, the listed inline script, the nonce script, nothing for the
  // unlisted one, then own.js again with its refused eval.
  EXPECT_EQ(evaluate("return window.ran;"), R"(["own","listed","nonce","own","EvalError"])");
  spin_for(0.5);
  const auto reported = violations();
  EXPECT_NE(reported.find("script-src-elem inline"), std::string::npos) << reported;
  EXPECT_NE(reported.find("script-src eval"), std::string::npos) << reported;
}

}  // namespace
}  // namespace marzelis::testing

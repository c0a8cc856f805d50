/*
 * Prepares an HTML body for serving under a content security policy. rewrite_html repairs the
 * text, parses the policy into directives, swaps nonce placeholders for random numbers, adds
 * matching sources and writes the policy into the page. The nonces must be drawn before the policy
 * is serialised, because the policy lists them. No state is kept between calls.
 */
#include "core/html_policy.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>

#include "core/utf8.h"

namespace marzelis {

namespace {

constexpr std::string_view kCspPlaceholder = "__PAGE_CSP__";
constexpr std::string_view kScriptNoncePlaceholder = "__PAGE_SCRIPT_NONCE__";
constexpr std::string_view kStyleNoncePlaceholder = "__PAGE_STYLE_NONCE__";

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Walks whole code points, moving end past each one that is not a space, so inner spaces survive.
// Text of spaces alone leaves begin and end at 0 and gives an empty view.
std::string_view trim_unicode_space(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool seen_text = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Step step = decode_utf8_at(text, pos);
    if (!is_unicode_space(step.code_point)) {
      if (!seen_text) begin = pos;
      seen_text = true;
      end = pos + step.length;
    }
    pos += step.length;
  }
  return text.substr(begin, end - begin);
}

// Keeps empty fields: "a  b" split at a space gives "a", "" and "b". Even empty text gives one
// field, which is why parse_policy may take front() unchecked.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> fields;
  for (;;) {
    const std::size_t at = text.find(separator);
    fields.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) return fields;
    text.remove_prefix(at + 1);
  }
}

// Replaces every `placeholder`, left to right, by a fresh random number; the
// numbers in order, or nothing when the random source fails.
std::optional<std::vector<std::uint64_t>> fill_nonces(std::string& body,
                                                      std::string_view placeholder) {
  // Each occurrence gets its own number. On failure the body may already be partly rewritten, so
  // the caller has to discard it.
  std::vector<std::uint64_t> nonces;
  for (std::size_t at = body.find(placeholder); at != std::string::npos;
       at = body.find(placeholder, at)) {
    const auto nonce = secure_random_u64();
    if (!nonce) return std::nullopt;
    const std::string digits = std::to_string(*nonce);
    body.replace(at, placeholder.size(), digits);
    // Resume after the digits just written, so they are not searched again.
    at += digits.size();
    nonces.push_back(*nonce);
  }
  return nonces;
}

// Adds 'self', the nonces and the hash sources to `name` when there is any
// nonce or hash to allow.
void allow(PolicyDirectives& directives, std::string_view name,
           const std::vector<std::uint64_t>& nonces, const std::vector<std::string_view>& hashes) {
  // Without this exit, a page with no nonces or hashes would still gain a directive or an extra
  // 'self'.
  if (nonces.empty() && hashes.empty()) return;
  auto directive = std::find_if(directives.begin(), directives.end(),
                                [&](const PolicyDirective& d) { return d.name == name; });
  if (directive == directives.end()) {
    directive = directives.insert(directives.end(), PolicyDirective{std::string(name), {}});
  }

  // Taken only after the insert above, which may move the vector's elements.
  std::vector<std::string>& sources = directive->sources;
  if (std::find(sources.begin(), sources.end(), "'self'") == sources.end()) {
    sources.emplace_back("'self'");
  }
  for (const std::uint64_t nonce : nonces) {
    sources.push_back("'nonce-" + std::to_string(nonce) + "'");
  }
  // The views are copied into strings here, so the directives do not depend on the hash texts
  // afterwards.
  sources.insert(sources.end(), hashes.begin(), hashes.end());
}

}  // namespace

PolicyDirectives parse_policy(std::string_view policy) {
  PolicyDirectives directives;
  for (const std::string& piece : split(policy, ';')) {
    std::vector<std::string> fields = split(trim_unicode_space(piece), ' ');
    PolicyDirective directive{std::move(fields.front()), {}};
    directive.sources.assign(std::make_move_iterator(fields.begin() + 1),
                             std::make_move_iterator(fields.end()));
    auto earlier = std::find_if(directives.begin(), directives.end(),
                                [&](const PolicyDirective& d) { return d.name == directive.name; });
    // The replacement takes the earlier one's position, so "a x; b y; a z" gives a with z, then b
    // with y.
    if (earlier != directives.end()) {
      *earlier = std::move(directive);
    } else {
      directives.push_back(std::move(directive));
    }
  }
  return directives;
}

std::string serialize_policy(const PolicyDirectives& directives) {
  std::string text;
  for (const PolicyDirective& directive : directives) {
    // Comparing addresses finds the first element, so separators fall only between elements. A
    // directive without sources still gets the space after its name.
    if (&directive != &directives.front()) text += "; ";
    text += directive.name;
    text += ' ';
    for (const std::string& source : directive.sources) {
      if (&source != &directive.sources.front()) text += ' ';
      text += source;
    }
  }
  return text;
}

std::optional<std::uint64_t> secure_random_u64() {
  std::uint64_t value = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(&value);
  std::size_t filled = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
  // continues from the bytes already filled. With flags 0 it waits until the kernel's pool is
  // initialised.
  while (filled < sizeof value) {
    const ssize_t got = getrandom(bytes + filled, sizeof value - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    filled += static_cast<std::size_t>(got);
  }
  return value;
}

std::optional<std::string> rewrite_html(std::string_view body,
                                        std::optional<std::string_view> policy,
                                        std::span<const PolicyHash> hashes) {
  std::string text = valid_utf8(body);
  // Without a policy the placeholders stay in the text; only the UTF-8 repair is applied.
  if (!policy) return text;

  PolicyDirectives directives = parse_policy(*policy);
  std::vector<std::string_view> script_hashes;
  std::vector<std::string_view> style_hashes;
  for (const PolicyHash& hash : hashes) {
    (hash.kind == PolicyHashKind::script ? script_hashes : style_hashes).push_back(hash.text);
  }

  const auto script_nonces = fill_nonces(text, kScriptNoncePlaceholder);
  if (!script_nonces) return std::nullopt;
  allow(directives, "script-src", *script_nonces, script_hashes);
  const auto style_nonces = fill_nonces(text, kStyleNoncePlaceholder);
  if (!style_nonces) return std::nullopt;
  allow(directives, "style-src", *style_nonces, style_hashes);

  // Filled last, so nonce placeholders inside the policy's own text are not replaced.
  if (const std::size_t at = text.find(kCspPlaceholder); at != std::string::npos) {
    text.replace(at, kCspPlaceholder.size(), serialize_policy(directives));
  }
  return text;
}

}  // namespace marzelis

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_table.h"

namespace marzelis {

struct PolicyDirective {
  std::string name;
  std::vector<std::string> sources;
};

// A parsed security policy. Directive order carries no meaning.
using PolicyDirectives = std::vector<PolicyDirective>;

// Splits at ";", trims white space, then splits at every single space: the
// first field names the directive, the rest (empty ones too) are its sources.
// A repeated name replaces the earlier directive.
PolicyDirectives parse_policy(std::string_view policy);

// Name, space, sources joined by spaces; directives joined by "; ".
std::string serialize_policy(const PolicyDirectives& directives);

// A number from the kernel's secure random source; nothing if it is unavailable.
std::optional<std::uint64_t> secure_random_u64();

// An HTML body as served: read as UTF-8 (malformed sequences become U+FFFD);
// with a policy, the nonce placeholders get fresh random numbers, the policy
// gains script-src/style-src sources for them and for `hashes`, and the first
// __PAGE_CSP__ becomes the policy. Nothing when no random number can be drawn.
std::optional<std::string> rewrite_html(std::string_view body,
                                        std::optional<std::string_view> policy,
                                        std::span<const PolicyHash> hashes);

}  // namespace marzelis

/*
 * Turns one request into a body and type, or a failure message, by passing the URI through path
 * resolution, table lookup, policy rewriting for HTML and the type choice.
 */
#include "core/app_scheme_answer.h"

#include <utility>

#include "core/asset_lookup.h"
#include "core/content_type.h"
#include "core/html_policy.h"
#include "core/request_path.h"

namespace marzelis {

SchemeAnswer answer_app_request(const AssetTable& table, std::optional<std::string_view> policy,
                                std::optional<std::string_view> uri, const LineSink& sink) {
  if (!uri) return SchemeFailure{kNoUriMessage};
  const std::string path = request_path(*uri);
  std::optional<AssetHit> hit = lookup_asset(table, path, sink);
  if (!hit) return SchemeFailure{kNoFileMessage};

  std::string body = std::move(hit->body);
  // Tests the key served, not the path asked for: "/about" answered by "/index.html" still gets
  // its policy.
  if (hit->key.ends_with(".html")) {
    std::optional<std::string> html = rewrite_html(body, policy, table.policy_hashes(hit->key));
    // Empty when no random number could be had.
    if (!html) return SchemeFailure{kNoFileMessage};
    body = std::move(*html);
  }
  // Must read the body before the next line moves it away.
  const std::string_view type = content_type(body, path);
  return SchemeResponse{std::move(body), type};
}

}  // namespace marzelis

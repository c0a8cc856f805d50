#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/asset_table.h"
#include "core/line_sink.h"

namespace marzelis {

// Messages of the two ways an app-scheme request fails.
inline constexpr std::string_view kNoUriMessage = "Could not get uri.";
inline constexpr std::string_view kNoFileMessage = "Could not get requested file.";

struct SchemeResponse {
  std::string body;
  std::string_view content_type;
};

struct SchemeFailure {
  std::string_view message;  // one of the two messages above
};

using SchemeAnswer = std::variant<SchemeResponse, SchemeFailure>;

// The answer to one request of the app scheme for `uri` (nothing when the
// request has no URI): the table entry it resolves to, HTML with `policy`
// written in, and its content type. The fallback line goes to `sink`.
SchemeAnswer answer_app_request(const AssetTable& table, std::optional<std::string_view> policy,
                                std::optional<std::string_view> uri, const LineSink& sink);

}  // namespace marzelis

#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string_view>

#include "core/asset_table.h"
#include "core/line_sink.h"

namespace marzelis::shell {

// Registers the app scheme on `context` as a secure scheme served from
// `table`, with `policy` written into every HTML document; the asset fallback
// line goes to `sink`. The table and the policy text must outlive the context
// (the program's are constants).
void register_app_scheme(WebKitWebContext* context, const AssetTable& table,
                         std::optional<std::string_view> policy, LineSink sink);

}  // namespace marzelis::shell

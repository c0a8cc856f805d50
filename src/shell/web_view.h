#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string_view>

#include "core/asset_table.h"
#include "shell/gobject_ptr.h"

namespace marzelis::shell {

// A web view on a fresh web context and user content manager, with the
// settings of every window: no developer extras, the engine's user agent, no
// compositor; its web process confined where the system allows.
GObjectPtr<WebKitWebView> create_web_view();

// Serves `assets` through the app scheme on the view's context, then loads `url`.
void load_page(WebKitWebView* view, const AssetTable& assets,
               std::optional<std::string_view> policy, std::string_view url);

}  // namespace marzelis::shell

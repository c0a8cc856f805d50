#include "shell/web_view.h"

#include <string>

#include "shell/app_scheme.h"
#include "shell/sandbox.h"

namespace marzelis::shell {

GObjectPtr<WebKitWebView> create_web_view() {
  const auto context = new_confined_web_context();
  const auto content = adopt(webkit_user_content_manager_new());
  auto view =
      retain(WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                          "user-content-manager", content.get(), nullptr)));

  WebKitSettings* settings = webkit_web_view_get_settings(view.get());
  webkit_settings_set_enable_webgl(settings, TRUE);
  webkit_settings_set_enable_webaudio(settings, TRUE);
  // A no-op in current engines, kept so older ones behave the same. (The
  // offline application cache is gone altogether; setting it only warns.)
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  webkit_settings_set_enable_accelerated_2d_canvas(settings, TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  webkit_settings_set_enable_page_cache(settings, TRUE);
  webkit_settings_set_user_agent(settings, nullptr);
  // No inspector in the context menu.
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // Drawn without the compositor: the page has no 3D, video, WebGL or canvas
  // for it to speed up, and it costs start-up time and memory (GL, in software
  // where there is no GPU).
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return view;
}

void load_page(WebKitWebView* view, const AssetTable& assets,
               std::optional<std::string_view> policy, std::string_view url) {
  register_app_scheme(webkit_web_view_get_context(view), assets, policy);
  webkit_web_view_load_uri(view, std::string(url).c_str());
}

}  // namespace marzelis::shell

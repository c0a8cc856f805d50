#include "shell/page_view.h"

#include <utility>

#include "shell/app_scheme.h"

namespace marzelis::shell {
namespace {

// A new web context that keeps its website data in memory only, whose web
// processes run under bwrap when the system can make the sandbox.
GObjectPtr<WebKitWebContext> new_web_context(SandboxVerdict& sandbox, const LineSink& sink) {
  // The trial run of the sandbox takes about as long as the engine's set-up of
  // a context, so the first one runs on a thread of its own meanwhile.
  sandbox.start();
  // Website data (the HTTP cache, HSTS, storage and its salts) stays in
  // memory: nothing of a run is kept for the next, and no start has to write
  // to the user's home, which may be full or read-only.
  auto context = adopt(webkit_web_context_new_ephemeral());
  webkit_web_context_set_sandbox_enabled(context.get(), sandbox.confined(sink) ? TRUE : FALSE);
  return context;
}

// A web view on a fresh web context and user content manager.
GObjectPtr<WebKitWebView> new_web_view(SandboxVerdict& sandbox, const LineSink& sink) {
  const auto context = new_web_context(sandbox, sink);
  const auto content = adopt(webkit_user_content_manager_new());
  return retain(WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                             "user-content-manager", content.get(), nullptr)));
}

// The settings of every window: no developer extras, the engine's user agent,
// no compositor.
void apply_engine_settings(WebKitSettings* settings) {
  // Required on in every window, though the page uses none of them.
  webkit_settings_set_enable_webgl(settings, TRUE);
  webkit_settings_set_enable_webaudio(settings, TRUE);
  // A no-op in current engines, kept so older ones behave the same. (The
  // offline application cache is gone altogether; setting it only warns.)
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  webkit_settings_set_enable_accelerated_2d_canvas(settings, TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  webkit_settings_set_enable_page_cache(settings, TRUE);
  // Required: the engine's own user agent, nothing of ours.
  webkit_settings_set_user_agent(settings, nullptr);
  // No inspector in the context menu.
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // Drawn without the compositor: the page has no 3D, video, WebGL or canvas
  // for it to speed up, and it costs start-up time and memory (GL, in software
  // where there is no GPU).
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace

PageView::PageView(PageSetup setup)
    : url_(std::move(setup.url)),
      view_(new_web_view(setup.sandbox, setup.sink)),
      file_drop_(setup.file_drop ? std::make_unique<FileDrop>(widget()) : nullptr),
      paint_deadline_(view_.get()),
      recovery_(view_.get(), url_, setup.sink) {
  apply_engine_settings(webkit_web_view_get_settings(view_.get()));
  register_app_scheme(webkit_web_view_get_context(view_.get()), setup.assets, setup.policy,
                      std::move(setup.sink));
}

void PageView::load() { webkit_web_view_load_uri(view_.get(), url_.c_str()); }

void PageView::close() {
  recovery_.stop();
  webkit_web_view_terminate_web_process(view_.get());
}

}  // namespace marzelis::shell

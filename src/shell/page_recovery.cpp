#include "shell/page_recovery.h"

#include <utility>

namespace marzelis::shell {
namespace {

WebProcessEnd process_end(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return WebProcessEnd::exceeded_memory_limit;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return WebProcessEnd::terminated;
    case WEBKIT_WEB_PROCESS_CRASHED:
      break;
  }
  return WebProcessEnd::crashed;
}

// The scheme stays registered on the view's context, so the new web process
// is served as the first one was. When the page had come in, it is reloaded in
// place: a new load would add a second history entry, and a page with history
// behind it may no longer close its own window.
void load_again(WebKitWebView* view, const std::string& url) {
  WebKitBackForwardListItem* current =
      webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view));
  if (current != nullptr && webkit_back_forward_list_item_get_uri(current) == url) {
    webkit_web_view_reload(view);
  } else {
    webkit_web_view_load_uri(view, url.c_str());
  }
}

}  // namespace

PageRecovery::PageRecovery(WebKitWebView* view, std::string url, LineSink sink)
    : view_(view), url_(std::move(url)), sink_(std::move(sink)) {
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_terminated), this);
}

PageRecovery::~PageRecovery() { stop(); }

void PageRecovery::stop() { g_signal_handlers_disconnect_by_data(view_, this); }

void PageRecovery::on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                 PageRecovery* self) noexcept {
  try {
    if (self->guard_.reload_after_death(ReloadGuard::Clock::now())) {
      load_again(view, self->url_);
      return;
    }
    self->sink_(reload_refused_line(process_end(reason)));
  } catch (...) {
    // Only memory exhaustion gets here; the window stays as it is.
  }
}

}  // namespace marzelis::shell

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

}  // namespace

PageRecovery::PageRecovery(WebKitWebView* view, std::string url, LineSink sink)
    : view_(view), url_(std::move(url)), sink_(std::move(sink)) {
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_terminated), this);
}

PageRecovery::~PageRecovery() { g_signal_handlers_disconnect_by_data(view_, this); }

void PageRecovery::on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                 PageRecovery* self) noexcept {
  try {
    if (self->guard_.reload_after_death(ReloadGuard::Clock::now())) {
      // The scheme stays registered on the view's context: the new process
      // is served as the first one was.
      webkit_web_view_load_uri(view, self->url_.c_str());
      return;
    }
    self->sink_(reload_refused_line(process_end(reason)));
  } catch (...) {
    // Only memory exhaustion gets here; the window stays as it is.
  }
}

}  // namespace marzelis::shell

#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "core/line_sink.h"
#include "core/reload_guard.h"

namespace marzelis::shell {

// Brings the page back when the web view's web process dies (a crash, the
// memory limit, a kill): the page keeps no state outside that process, so
// loading `url` again gives the user a fresh, working page. When the process
// keeps dying, the guard stops the reloads and `sink` gets one line saying why.
class PageRecovery {
 public:
  PageRecovery(WebKitWebView* view, std::string url, LineSink sink = write_to_stderr);
  ~PageRecovery();
  PageRecovery(const PageRecovery&) = delete;
  PageRecovery& operator=(const PageRecovery&) = delete;

  // No reload from now on: the view is going.
  void stop();

 private:
  static void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                            PageRecovery* self) noexcept;

  WebKitWebView* view_;  // not owned: the owner of this object keeps it alive
  std::string url_;
  LineSink sink_;
  ReloadGuard guard_;
};

}  // namespace marzelis::shell

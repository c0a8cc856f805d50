#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/asset_table.h"
#include "core/glib_ptr.h"
#include "core/line_sink.h"
#include "core/sandbox_verdict.h"
#include "shell/file_drop.h"
#include "shell/page_recovery.h"
#include "shell/paint_deadline.h"

namespace marzelis::shell {

// What a page view is made from. The table and the policy text must outlive
// the view's context (the program's are constants).
struct PageSetup {
  const AssetTable& assets;                // served through the app scheme
  std::optional<std::string_view> policy;  // written into every HTML document
  std::string url;                         // loaded first, and again after a crash
  SandboxVerdict& sandbox;                 // whether its web processes run under bwrap
  bool file_drop = false;                  // dropped files taken by the shell, not the page
  // Where the view's lines go: the asset fallback, the unconfined web
  // process, the refused reload.
  LineSink sink = write_to_stderr;
};

// The web view that shows the page, and everything of its own: a fresh web
// context and user content manager, the engine settings of every window, the
// app scheme, and the helpers that watch the view (file drop, the paint
// deadline, page recovery). Made before its window packs it; the first load
// starts with load(), once the window shows it.
class PageView {
 public:
  explicit PageView(PageSetup setup);
  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;

  // Loads the page's URL.
  void load();
  // Ends the web process, with no reload, before the view goes. Left to end by
  // itself once the program has gone, a confined one finds its D-Bus proxy
  // gone first and warns on standard error that it cannot give up its
  // accessibility bus name.
  void close();

  WebKitWebView* web_view() const { return view_.get(); }
  GtkWidget* widget() const { return GTK_WIDGET(view_.get()); }
  // Null unless the view takes file drops.
  FileDrop* file_drop() const { return file_drop_.get(); }

 private:
  // In construction order: each helper watches the view made before it.
  std::string url_;
  GObjectPtr<WebKitWebView> view_;
  std::unique_ptr<FileDrop> file_drop_;
  PaintDeadline paint_deadline_;
  PageRecovery recovery_;
};

}  // namespace marzelis::shell

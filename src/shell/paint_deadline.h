#pragma once

#include <webkit2/webkit2.h>

#include "core/glib_ptr.h"

namespace marzelis::shell {

// How long a style sheet from the network may hold the page's first paint
// once the page's document is parsed and its deferred script has run.
inline constexpr guint kPaintDeadlineMs = 100;

// Bounds how long the page's first paint waits on style sheets from the
// network. The engine paints nothing while a linked style sheet is on its way,
// and puts no time limit on the request: a font host behind a firewall that
// drops traffic, or one that accepts and never answers, would keep the window
// blank for minutes or for good. Once the parsed page has waited
// kPaintDeadlineMs with a style sheet still pending, the pending sheets are
// set aside and the page draws with the fonts it has, as it does offline;
// each sheet applies as soon as its load ends, so a slow font host still
// serves its fonts. Every load is bounded anew, so a reload after the web
// process died is too.
class PaintDeadline {
 public:
  explicit PaintDeadline(WebKitWebView* view);
  ~PaintDeadline();
  PaintDeadline(const PaintDeadline&) = delete;
  PaintDeadline& operator=(const PaintDeadline&) = delete;

 private:
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event,
                              PaintDeadline* self) noexcept;
  static gboolean on_deadline(gpointer self) noexcept;
  static void on_checked(GObject* view, GAsyncResult* result, gpointer self) noexcept;

  void arm(guint milliseconds);
  void disarm();

  WebKitWebView* view_;  // not owned: the owner of this object keeps it alive
  guint timer_ = 0;
  // Cancelled when the load ends or this object goes, so that a check's
  // answer never reaches a load or an object that is gone.
  GObjectPtr<GCancellable> check_;
};

}  // namespace marzelis::shell

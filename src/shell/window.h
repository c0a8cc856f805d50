#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/app_record.h"
#include "core/window_settings.h"
#include "shell/file_drop.h"
#include "shell/gobject_ptr.h"
#include "shell/page_recovery.h"
#include "shell/paint_deadline.h"

namespace marzelis::shell {

// One top-level window: an empty menu bar above a web view that fills the rest.
// Closing it (window manager, close button, or the page's window.close())
// destroys it; the application ends when its last window is gone.
class Window {
 public:
  // Creates the window from `attributes` and shows it when it is visible.
  Window(GtkApplication* application, const WindowAttributes& attributes, WindowIconPixels icon);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Queues a move that puts the window's last known size in the middle of its
  // monitor; without a monitor the window stays where it is.
  void center();

  // Packs `view` below the menu bar and gives it the keyboard focus. With
  // `file_drop`, dropped files are taken by the shell instead of the page.
  // Style sheets from the network hold the page's first paint for a bounded
  // time only (PaintDeadline).
  void attach_web_view(GObjectPtr<WebKitWebView> view, bool file_drop);

  // Loads `url` again whenever the web view's web process dies, until the
  // process keeps dying (PageRecovery).
  void recover_page(std::string url);

  GtkWindow* gtk_window() const { return window_.get(); }
  WebKitWebView* web_view() const { return web_view_.get(); }
  // Null unless the web view takes file drops.
  FileDrop* file_drop() const { return file_drop_.get(); }

 private:
  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, Window* self) noexcept;
  static gboolean on_focus_in(GtkWidget* widget, GdkEvent* event, Window* self) noexcept;
  static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, Window* self) noexcept;
  static void on_scale_factor(GObject* widget, GParamSpec* spec, Window* self) noexcept;
  static void on_web_view_close(WebKitWebView* view, Window* self) noexcept;

  GObjectPtr<GtkWindow> window_;
  GtkBox* box_ = nullptr;  // owned by the window
  GObjectPtr<WebKitWebView> web_view_;
  std::unique_ptr<FileDrop> file_drop_;
  std::unique_ptr<PaintDeadline> paint_deadline_;
  std::unique_ptr<PageRecovery> page_recovery_;

  // The size and scale factor as last reported by the toolkit, for centring.
  PixelSize size_;
  int scale_ = 1;
};

}  // namespace marzelis::shell

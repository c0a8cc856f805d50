#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "core/app_record.h"
#include "core/glib_ptr.h"
#include "core/window_settings.h"
#include "shell/page_view.h"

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

  // Packs `page` below the menu bar, gives it the keyboard focus and shows it
  // with the window; the window holds it from now on, and closes when the
  // page asks it to.
  PageView& attach_page(std::unique_ptr<PageView> page);

  GtkWindow* gtk_window() const { return window_.get(); }
  PageView& page() const { return *page_; }

 private:
  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, Window* self) noexcept;
  static gboolean on_focus_in(GtkWidget* widget, GdkEvent* event, Window* self) noexcept;
  static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, Window* self) noexcept;
  static void on_scale_factor(GObject* widget, GParamSpec* spec, Window* self) noexcept;
  static void on_web_view_close(WebKitWebView* view, Window* self) noexcept;

  GObjectPtr<GtkWindow> window_;
  GtkBox* box_ = nullptr;  // owned by the window
  std::unique_ptr<PageView> page_;

  // The size and scale factor as last reported by the toolkit, for centring.
  PixelSize size_;
  int scale_ = 1;
};

}  // namespace marzelis::shell

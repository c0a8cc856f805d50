/*
 * Builds a top-level window from its attributes: a vertical box with a menu bar above the page
 * that attach_page() adds later. Signal handlers keep size_ and scale_ current, and center() works
 * out the window's place from them. A close asked for by the page becomes a delete event, so it
 * ends in on_delete like one from the window manager, and the web process ends before the window
 * is destroyed. Work that must wait for the event loop goes through queue().
 */
#include "shell/window.h"

#include <utility>

#include "core/centring.h"

namespace marzelis::shell {
namespace {

// Runs `action` on the window from the event loop, keeping the window alive until then.
template <class Action>
void queue(GtkWindow* window, Action action) {
  struct Task {
    GObjectPtr<GtkWindow> window;
    Action action;
  };
  auto task = std::make_unique<Task>(Task{retain(window), std::move(action)});
  // The loop owns the task from here. Its destroy callback deletes the task, and with it the
  // window reference, whether the action has run or the source was removed first.
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) noexcept -> gboolean {
        auto* t = static_cast<Task*>(data);
        t->action(t->window.get());
        return G_SOURCE_REMOVE;
      },
      task.release(), [](gpointer data) noexcept { delete static_cast<Task*>(data); });
}

GObjectPtr<GdkPixbuf> icon_pixbuf(WindowIconPixels icon) {
  // Four channels of 8 bits make 4 bytes a pixel, so a row of n pixels takes 4n bytes.
  const int stride =
      gdk_pixbuf_calculate_rowstride(GDK_COLORSPACE_RGB, TRUE, 8, kWindowIconSide, kWindowIconSide);
  // The pixels are compiled in and outlive every pixbuf made from them.
  return adopt(gdk_pixbuf_new_from_data(icon.data(), GDK_COLORSPACE_RGB, TRUE, 8, kWindowIconSide,
                                        kWindowIconSide, stride, nullptr, nullptr));
}

// GTK reads only the fields whose flag is set. With a minimum of 400 by 300 and no maximum, only
// GDK_HINT_MIN_SIZE is passed and the zero maximum is ignored.
void set_size_hints(GtkWindow* window, const WindowAttributes& a) {
  GdkGeometry geometry{};
  int hints = 0;
  if (a.min_size) {
    geometry.min_width = a.min_size->width;
    geometry.min_height = a.min_size->height;
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (a.max_size) {
    geometry.max_width = a.max_size->width;
    geometry.max_height = a.max_size->height;
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints != 0) {
    gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
  }
}

}  // namespace

// The reference held in window_ keeps the GTK object valid after on_delete destroys the widget,
// until this object goes.
Window::Window(GtkApplication* application, const WindowAttributes& a, WindowIconPixels icon)
    : window_(retain(GTK_WINDOW(gtk_application_window_new(application)))) {
  GtkWindow* window = window_.get();

  // For menu accelerators; the program defines none.
  const auto accelerators = adopt(gtk_accel_group_new());
  gtk_window_add_accel_group(window, accelerators.get());

  gtk_window_set_resizable(window, a.resizable);
  // A window that can't be resized takes its size from what it requests and ignores the default
  // size, so the two cases need different calls.
  if (a.resizable) {
    gtk_window_set_default_size(window, a.size.width, a.size.height);
  } else {
    gtk_widget_set_size_request(GTK_WIDGET(window), a.size.width, a.size.height);
  }
  set_size_hints(window, a);

  box_ = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(box_));
  gtk_box_pack_start(box_, gtk_menu_bar_new(), FALSE, FALSE, 0);

  gtk_window_set_title(window, a.title.c_str());
  if (a.position) gtk_window_move(window, a.position->x, a.position->y);
  if (a.maximized) gtk_window_maximize(window);
  if (a.fullscreen) gtk_window_fullscreen(window);
  gtk_widget_set_visible(GTK_WIDGET(window), a.visible);
  gtk_window_set_decorated(window, a.decorated);
  gtk_window_set_keep_above(window, a.keep_above);
  gtk_window_set_icon(window, icon_pixbuf(icon).get());
  if (a.visible) gtk_widget_show_all(GTK_WIDGET(window));

  // Starting values, so that center() has a size and a scale to work with before the first
  // configure event or scale change.
  gtk_window_get_size(window, &size_.width, &size_.height);
  scale_ = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window, "notify::scale-factor", G_CALLBACK(on_scale_factor), this);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), this);

  // The flag is copied into the action because the attributes may be gone by the time it runs.
  queue(window, [skip = a.skip_taskbar](GtkWindow* w) {
    gtk_window_set_skip_taskbar_hint(w, skip);
    gtk_window_set_skip_pager_hint(w, skip);
  });
}

Window::~Window() {
  // A queued task may keep the GTK window alive longer than this object, so no handler may be left
  // holding a pointer to it.
  g_signal_handlers_disconnect_by_data(window_.get(), this);
  if (page_) g_signal_handlers_disconnect_by_data(page_->web_view(), this);
}

// Uses the monitor the window is on, or the primary one while the window has no GdkWindow yet.
// With no monitor found, the window stays where it is.
void Window::center() {
  GtkWidget* widget = GTK_WIDGET(window_.get());
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  GdkMonitor* monitor = gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window)
                                   : gdk_display_get_primary_monitor(display);
  if (!monitor) return;

  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  const PixelPoint target = centred_position({area.x, area.y, area.width, area.height},
                                             gdk_monitor_get_scale_factor(monitor), size_, scale_);
  queue(window_.get(), [target](GtkWindow* w) { gtk_window_move(w, target.x, target.y); });
}

PageView& Window::attach_page(std::unique_ptr<PageView> page) {
  page_ = std::move(page);
  GtkWidget* widget = page_->widget();
  // Expand and fill are both on, so the page gets all the room the menu bar leaves.
  gtk_box_pack_start(box_, widget, TRUE, TRUE, 0);
  gtk_widget_grab_focus(widget);
  g_signal_connect(page_->web_view(), "close", G_CALLBACK(on_web_view_close), this);
  // A page attached to a hidden window doesn't make that window appear.
  if (gtk_widget_get_visible(GTK_WIDGET(window_.get()))) {
    gtk_widget_show_all(GTK_WIDGET(window_.get()));
  }
  return *page_;
}

gboolean Window::on_delete(GtkWidget* widget, GdkEvent*, Window* self) noexcept {
  // Nothing vetoes a close: the window goes, and with the last window the application.
  if (self->page_) self->page_->close();
  gtk_widget_destroy(widget);
  // Stops GTK's default handling, which would destroy the window itself.
  return GDK_EVENT_STOP;
}

// Hands the keyboard focus to the page whenever the window gains it; the event goes on so that GTK
// still does its own focus handling.
gboolean Window::on_focus_in(GtkWidget* widget, GdkEvent*, Window* self) noexcept {
  if (self->page_ && gtk_widget_get_visible(widget)) {
    gtk_widget_grab_focus(self->page_->widget());
  }
  return GDK_EVENT_PROPAGATE;
}

gboolean Window::on_configure(GtkWidget*, GdkEventConfigure* event, Window* self) noexcept {
  self->size_ = {event->width, event->height};
  // GTK's own handler still needs the event to lay out the window at its new size.
  return GDK_EVENT_PROPAGATE;
}

void Window::on_scale_factor(GObject* widget, GParamSpec*, Window* self) noexcept {
  self->scale_ = gtk_widget_get_scale_factor(GTK_WIDGET(widget));
}

void Window::on_web_view_close(WebKitWebView*, Window* self) noexcept {
  // The delete event is sent later from the event loop, so the web view isn't destroyed in the
  // middle of its own signal.
  gtk_window_close(self->window_.get());
}

}  // namespace marzelis::shell

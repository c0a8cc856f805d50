#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace marzelis::shell {

// Takes the files dropped onto a widget away from it: their URIs go to the
// listeners and the drop is finished as handled, so a web view never opens or
// navigates to a dropped file. Other drops (text, say) reach the widget as usual.
class FileDrop {
 public:
  using Listener = std::function<void(const std::vector<std::string>& uris)>;

  explicit FileDrop(GtkWidget* widget);
  ~FileDrop();
  FileDrop(const FileDrop&) = delete;
  FileDrop& operator=(const FileDrop&) = delete;

  void listen(Listener listener);

 private:
  static gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                               guint time, FileDrop* self) noexcept;
  static void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                    GtkSelectionData* data, guint info, guint time,
                                    FileDrop* self) noexcept;

  GtkWidget* widget_;  // not owned: the owner of this object keeps it alive
  bool taking_drop_ = false;
  std::vector<Listener> listeners_;
};

}  // namespace marzelis::shell

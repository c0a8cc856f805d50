/*
 * Takes a file drop in two steps. on_drag_drop accepts a drop that offers a URI list and asks for
 * its data; on_drag_data_received gets the answer, copies the URIs, finishes the drag and calls
 * the listeners in the order they were added. taking_drop_ joins the steps: the first sets it, the
 * second clears it.
 */
#include "shell/file_drop.h"

namespace marzelis::shell {
namespace {

GdkAtom uri_list_target() { return gdk_atom_intern_static_string("text/uri-list"); }

bool offers_files(GdkDragContext* context) {
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next) {
    // Atoms are interned, so equal names give the same atom and comparing the pointers is enough.
    if (GDK_POINTER_TO_ATOM(t->data) == uri_list_target()) return true;
  }
  return false;
}

}  // namespace

FileDrop::FileDrop(GtkWidget* widget) : widget_(widget) {
  g_signal_connect(widget_, "drag-drop", G_CALLBACK(on_drag_drop), this);
  g_signal_connect(widget_, "drag-data-received", G_CALLBACK(on_drag_data_received), this);
}

// One call removes both handlers, since both were connected with this object as their data.
FileDrop::~FileDrop() { g_signal_handlers_disconnect_by_data(widget_, this); }

void FileDrop::listen(Listener listener) { listeners_.push_back(std::move(listener)); }

gboolean FileDrop::on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                                FileDrop* self) noexcept {
  if (!offers_files(context)) return FALSE;
  self->taking_drop_ = true;
  gtk_drag_get_data(widget, context, uri_list_target(), time);
  // Handled here: the widget's own drop handler does not run.
  return TRUE;
}

void FileDrop::on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint,
                                     GtkSelectionData* data, guint, guint time,
                                     FileDrop* self) noexcept {
  // Data asked for while the pointer moves over the widget belongs to the widget.
  if (!self->taking_drop_) return;
  self->taking_drop_ = false;
  g_signal_stop_emission_by_name(widget, "drag-data-received");

  std::vector<std::string> uris;
  // Null when the data holds no URI list; the listeners then get an empty vector.
  if (gchar** list = gtk_selection_data_get_uris(data)) {
    for (gchar** uri = list; *uri; ++uri) uris.emplace_back(*uri);
    g_strfreev(list);
  }
  // Success, without asking the source to delete its files; the source is answered before the
  // listeners start.
  gtk_drag_finish(context, TRUE, FALSE, time);
  for (const auto& listener : self->listeners_) listener(uris);
}

}  // namespace marzelis::shell

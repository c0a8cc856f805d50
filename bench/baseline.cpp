// The floor that the start-up figures are held against: a GTK window with a
// WebKitGTK web view that serves a compiled-in page build from memory through
// a custom scheme, from the same Brotli asset table as the program, and does
// nothing else (no application object, menu bar, policy or window settings).
// The engine is as it comes, unless MARZELIS_BENCH_ENGINE_SETTINGS is 1: then
// it has the program's two engine settings, no compositor and the web process
// under bwrap (turned on without the program's probe: this machine has it).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/asset_lookup.h"
#include "core/asset_table.h"
#include "core/content_type.h"
#include "core/glib_ptr.h"

namespace {

using marzelis::adopt;

constexpr std::string_view kScheme = "bench";
constexpr std::string_view kOrigin = "bench://page";

// The key for a URI: its path below the origin, query and fragment cut off;
// the root and every missing file are answered with the entry document.
std::string key_of(std::string_view uri) {
  uri = uri.substr(0, uri.find_first_of("?#"));
  if (uri.starts_with(kOrigin)) uri.remove_prefix(kOrigin.size());
  if (uri.empty() || uri == "/") return "/index.html";
  return std::string(uri);
}

void finish_missing(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(g_file_error_quark(), 0, "no such file");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void serve(WebKitURISchemeRequest* request, gpointer) noexcept {
  const auto& table = marzelis::page_assets();
  std::string key = key_of(webkit_uri_scheme_request_get_uri(request));
  const marzelis::AssetEntry* entry = table.find(key);
  if (entry == nullptr) {
    key = "/index.html";
    entry = table.find(key);
  }
  std::optional<std::string> body;
  if (entry != nullptr) body = marzelis::brotli_decompress(entry->brotli);
  if (!body) {
    finish_missing(request);
    return;
  }
  const std::string type(marzelis::content_type(*body, key));
  const auto size = static_cast<gint64>(body->size());
  GBytes* bytes = g_bytes_new(body->data(), body->size());
  const auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  webkit_uri_scheme_request_finish(request, stream.get(), size, type.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  // In the program's order: the window is shown before the engine is set up.
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 720);
  gtk_window_maximize(GTK_WINDOW(window));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show(window);

  const std::string scheme(kScheme);
  const auto context = adopt(webkit_web_context_new());
  if (MARZELIS_BENCH_ENGINE_SETTINGS) webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context.get()), scheme.c_str());
  webkit_web_context_register_uri_scheme(context.get(), scheme.c_str(), serve, nullptr, nullptr);
  GtkWidget* view = webkit_web_view_new_with_context(context.get());
  if (MARZELIS_BENCH_ENGINE_SETTINGS) {
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
        WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  gtk_container_add(GTK_CONTAINER(window), view);
  // The keys go to the page from the start, as in the program.
  gtk_widget_grab_focus(view);
  gtk_widget_show(view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), (std::string(kOrigin) + "/").c_str());
  gtk_main();
  return 0;
}

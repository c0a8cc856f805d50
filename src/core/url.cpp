/*
 * Wraps GLib's URI functions, with smart pointers freeing what GLib allocates and results copied
 * into std::string before that happens. Parsing reports a failure as an Error, whereas building a
 * page's URL cannot fail.
 */
#include "core/url.h"

#include "core/app_origin.h"
#include "core/glib_ptr.h"

namespace marzelis {
namespace {

std::string or_empty(const char* text) { return text ? text : ""; }

}  // namespace

Result<Url> parse_url(std::string_view text) {
  // g_uri_parse() reads up to a terminating null, which a string_view does not promise.
  const std::string owned(text);
  GError* raw_error = nullptr;
  const GUriPtr uri(g_uri_parse(owned.c_str(), G_URI_FLAGS_NONE, &raw_error));
  const GErrorPtr error(raw_error);
  if (!uri) return Error{error ? error->message : "invalid URL \"" + owned + "\""};
  const GCharPtr normalised(g_uri_to_string(uri.get()));
  return Url{normalised.get(), or_empty(g_uri_get_scheme(uri.get())),
             or_empty(g_uri_get_host(uri.get())), g_uri_get_port(uri.get())};
}

std::string page_url(const WindowPage& page) {
  if (const auto* external = std::get_if<ExternalUrl>(&page)) return external->url;
  const std::string& path = std::get<AppPath>(page).path;
  const std::string origin(kAppOrigin);
  if (path == "index.html") return origin;
  const GCharPtr resolved(
      g_uri_resolve_relative(origin.c_str(), path.c_str(), G_URI_FLAGS_NONE, nullptr));
  // A path that does not resolve gives the bare origin.
  return resolved ? resolved.get() : origin;
}

}  // namespace marzelis

#include "core/url.h"

#include <glib.h>

#include <memory>

#include "core/app_origin.h"

namespace marzelis {
namespace {

struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
struct ErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
struct CharDeleter {
  void operator()(char* text) const { g_free(text); }
};

std::string or_empty(const char* text) { return text ? text : ""; }

}  // namespace

Result<Url> parse_url(std::string_view text) {
  const std::string owned(text);
  GError* raw_error = nullptr;
  const std::unique_ptr<GUri, UriDeleter> uri(
      g_uri_parse(owned.c_str(), G_URI_FLAGS_NONE, &raw_error));
  const std::unique_ptr<GError, ErrorDeleter> error(raw_error);
  if (!uri) return Error{error ? error->message : "invalid URL \"" + owned + "\""};
  const std::unique_ptr<char, CharDeleter> normalised(g_uri_to_string(uri.get()));
  return Url{normalised.get(), or_empty(g_uri_get_scheme(uri.get())),
             or_empty(g_uri_get_host(uri.get())), g_uri_get_port(uri.get())};
}

std::string page_url(const WindowPage& page) {
  if (const auto* external = std::get_if<ExternalUrl>(&page)) return external->url;
  const std::string& path = std::get<AppPath>(page).path;
  const std::string origin(kAppOrigin);
  if (path == "index.html") return origin;
  const std::unique_ptr<char, CharDeleter> resolved(
      g_uri_resolve_relative(origin.c_str(), path.c_str(), G_URI_FLAGS_NONE, nullptr));
  return resolved ? resolved.get() : origin;
}

}  // namespace marzelis

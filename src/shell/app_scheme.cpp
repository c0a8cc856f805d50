/*
 * Connects the app scheme of a web context to the asset table. Registration hands the context a
 * heap-allocated source, which comes back as user_data with each request; the handler asks
 * answer_app_request() for an answer and finishes the request with a body stream or an error. The
 * context frees the source through free_source().
 */
#include "shell/app_scheme.h"

#include <gio/gio.h>

#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "core/app_origin.h"
#include "core/app_scheme_answer.h"
#include "core/glib_ptr.h"
#include "core/line_sink.h"

namespace marzelis::shell {

namespace {

// Only the sink is owned here; table and policy refer to data of the caller.
struct SchemeSource {
  const AssetTable* table;
  std::optional<std::string_view> policy;
  LineSink sink;
};

// The message is copied because GLib needs a terminated string. Being noexcept, this ends the
// process if that copy fails.
void finish_error(WebKitURISchemeRequest* request, std::string_view message) noexcept {
  const std::string text(message);
  const GErrorPtr error(g_error_new_literal(g_file_error_quark(), 0, text.c_str()));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

void finish(WebKitURISchemeRequest* request, SchemeAnswer answer) {
  if (const auto* failure = std::get_if<SchemeFailure>(&answer)) {
    finish_error(request, failure->message);
    return;
  }
  auto& response = std::get<SchemeResponse>(answer);
  const std::string type(response.content_type);
  // Taken before the body is moved from on the next line.
  const auto size = static_cast<gint64>(response.body.size());
  const GBytesPtr bytes = body_bytes(std::move(response.body));
  // The stream holds its own reference to the bytes, so the local pointers may let go when this
  // returns.
  const auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  webkit_uri_scheme_request_finish(request, stream.get(), size, type.c_str());
}

// Called by the web context for every request of the app scheme, on the main
// thread; each request is finished exactly once, before it returns.
void AppSchemeHandler(WebKitURISchemeRequest* request, gpointer user_data) noexcept {
  // Still owned by the context, so it is only borrowed here and serves later requests as well.
  const auto* source = static_cast<const SchemeSource*>(user_data);
  // The caller is C code, which an exception must not cross.
  try {
    const gchar* uri = webkit_uri_scheme_request_get_uri(request);
    const std::optional<std::string_view> uri_text =
        uri == nullptr ? std::nullopt : std::optional<std::string_view>(uri);
    finish(request, answer_app_request(*source->table, source->policy, uri_text, source->sink));
  } catch (...) {
    // Only memory exhaustion gets here, before the request was finished.
    finish_error(request, kNoFileMessage);
  }
}

void free_source(gpointer data) noexcept {
  // The temporary unique_ptr deletes the source at the end of this statement.
  std::unique_ptr<SchemeSource>(static_cast<SchemeSource*>(data));
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const AssetTable& table,
                         std::optional<std::string_view> policy, LineSink sink) {
  const std::string scheme(kAppScheme);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), scheme.c_str());
  // Owned by the unique_ptr until release() passes it to the context, whose destroy callback then
  // has to delete it.
  auto source = std::make_unique<SchemeSource>(SchemeSource{&table, policy, std::move(sink)});
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), AppSchemeHandler,
                                         source.release(), free_source);
}

}  // namespace marzelis::shell

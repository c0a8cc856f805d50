#pragma once

#include <glib-object.h>
#include <glib.h>

#include <memory>
#include <string>
#include <utility>

namespace marzelis {

// Owners of GLib values: GObjects, and the values that are not GObjects, each
// freed by its own call.

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// Owns one reference to a GObject.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already owns (a constructor's result).
template <class T>
GObjectPtr<T> adopt(T* object) {
  return GObjectPtr<T>(object);
}

// Adds a reference of our own; sinks a floating one, as for a new widget.
template <class T>
GObjectPtr<T> retain(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref_sink(object)));
}

struct GErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

// A string that GLib allocated and the caller frees.
struct GCharDeleter {
  void operator()(char* text) const { g_free(text); }
};
using GCharPtr = std::unique_ptr<char, GCharDeleter>;

struct GUriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using GUriPtr = std::unique_ptr<GUri, GUriDeleter>;

struct GChecksumDeleter {
  void operator()(GChecksum* checksum) const { g_checksum_free(checksum); }
};
using GChecksumPtr = std::unique_ptr<GChecksum, GChecksumDeleter>;

struct GBytesDeleter {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesDeleter>;

struct GMainContextUnref {
  void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
using GMainContextPtr = std::unique_ptr<GMainContext, GMainContextUnref>;

// A source attached to a context: its owner detaches it, so its callback
// cannot run after the owner is gone, then releases it.
struct GSourceDestroy {
  void operator()(GSource* source) const {
    g_source_destroy(source);
    g_source_unref(source);
  }
};
using AttachedSourcePtr = std::unique_ptr<GSource, GSourceDestroy>;

// A body as GLib bytes, for the web engine to read: the bytes own the string
// itself, so its buffer goes to WebKit as it is, with no copy, and is freed
// with the bytes.
inline GBytesPtr body_bytes(std::string body) {
  auto owner = std::make_unique<std::string>(std::move(body));
  const char* data = owner->data();
  const std::size_t size = owner->size();
  return GBytesPtr(g_bytes_new_with_free_func(
      data, size,
      [](gpointer string) noexcept {
        std::unique_ptr<std::string>(static_cast<std::string*>(string));
      },
      owner.release()));
}

}  // namespace marzelis

#pragma once

#include <glib-object.h>

#include <memory>

#include "core/glib_ptr.h"

namespace marzelis::shell {

// The GLib owners, under the shell's names as well.
using marzelis::GCharPtr;
using marzelis::GErrorPtr;
using marzelis::GObjectPtr;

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

}  // namespace marzelis::shell

/*
 * Swaps one variable of the process-wide environment around a synchronous call.
 */
#include "core/environment.h"

#include <glib.h>

#include <optional>
#include <string>

namespace marzelis {

void with_environment(const char* name, const char* value, bool overwrite,
                      const std::function<void()>& step) {
  const char* set = g_getenv(name);
  // Copied, since g_setenv may invalidate the pointer from g_getenv; an empty value counts as set.
  const std::optional<std::string> before = set ? std::optional<std::string>(set) : std::nullopt;
  g_setenv(name, value, overwrite ? TRUE : FALSE);
  step();
  if (before) {
    g_setenv(name, before->c_str(), TRUE);
  } else {
    g_unsetenv(name);
  }
}

}  // namespace marzelis

/*
 * Checks a label byte by byte and stops at the first one outside the set, so a non-ASCII letter is
 * refused at its lead byte; an empty label passes.
 */
#include "core/window_label.h"

#include <string>

namespace marzelis {

std::optional<Error> check_window_label(std::string_view label) {
  for (char c : label) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '/' || c == ':' || c == '_';
    if (!allowed) {
      return Error{"window label \"" + std::string(label) +
                   "\" must hold only letters, digits, `-`, `/`, `:` and `_`"};
    }
  }
  return std::nullopt;
}

}  // namespace marzelis

#pragma once

#include <optional>
#include <string_view>

#include "core/result.h"

namespace marzelis {

// A window's name inside the shell may hold only ASCII letters and digits,
// "-", "/", ":" and "_"; anything else is the error returned.
std::optional<Error> check_window_label(std::string_view label);

}  // namespace marzelis

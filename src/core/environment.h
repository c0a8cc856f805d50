#pragma once

#include <functional>

namespace marzelis {

// Runs `step` with the environment variable `name` set to `value`, then puts
// the variable back as it was (unset where it was unset), so that what the
// program starts afterwards inherits the environment it was given. With
// `overwrite` false, a value the user set is kept for the step as well.
void with_environment(const char* name, const char* value, bool overwrite,
                      const std::function<void()>& step);

}  // namespace marzelis

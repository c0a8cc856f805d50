// A variable set for one step only: what the step sees, and the environment
// left as it was afterwards, for a variable the user set and one unset.

#include "core/environment.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace marzelis {
namespace {

constexpr const char* kName = "MARZELIS_ENVIRONMENT_TEST";

std::optional<std::string> value_now() {
  const char* value = g_getenv(kName);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

struct Case {
  std::optional<std::string> user;
  bool overwrite;
  std::optional<std::string> in_step;
};

TEST(WithEnvironment, TheStepSeesTheValueAndTheEnvironmentStays) {
  // Unset or set by the user (to a mode, or empty), kept or overwritten: a
  // value the user set stands for the step unless it is overwritten.
  const Case cases[] = {
      {std::nullopt, false, "image"},
      {std::nullopt, true, "image"},
      {"similar", false, "similar"},
      {"similar", true, "image"},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user.value_or("(unset)") + (c.overwrite ? ", overwritten" : ", kept"));
    if (c.user) {
      g_setenv(kName, c.user->c_str(), TRUE);
    } else {
      g_unsetenv(kName);
    }
    std::optional<std::string> seen;
    int steps = 0;
    with_environment(kName, "image", c.overwrite, [&] {
      seen = value_now();
      ++steps;
    });
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(seen, c.in_step);
    EXPECT_EQ(value_now(), c.user);
  }
  g_unsetenv(kName);
}

}  // namespace
}  // namespace marzelis

/*
 * Parses version strings and checks both outcomes: the five fields of a valid version, or an error
 * whose description quotes the rejected text.
 */
#include "core/semver.h"

#include <gtest/gtest.h>

namespace marzelis {
namespace {

// Leading zeros are refused only where an identifier is a number that gets compared: "0a.00b"
// passes because it holds letters and "+001" because it is build metadata, while "1.0.1-01" is in
// the rejected table. The largest number accepted is 2^64 - 1; one more is rejected below.
TEST(SemVer, ParsesValidVersions) {
  const struct {
    const char* text;
    SemVer expected;
  } cases[] = {
      {"1.0.1", {1, 0, 1, "", ""}},
      {"0.0.0", {0, 0, 0, "", ""}},
      {"10.20.30", {10, 20, 30, "", ""}},
      {"1.2.3-alpha.1", {1, 2, 3, "alpha.1", ""}},
      {"1.0.0-0.3.7", {1, 0, 0, "0.3.7", ""}},
      {"1.0.0-x-y-z.--", {1, 0, 0, "x-y-z.--", ""}},
      {"1.0.0-0a.00b", {1, 0, 0, "0a.00b", ""}},
      {"1.0.0+001", {1, 0, 0, "", "001"}},
      {"1.0.0-rc.1+build.5-x", {1, 0, 0, "rc.1", "build.5-x"}},
      {"1.0.0+exp-sha.5114f85", {1, 0, 0, "", "exp-sha.5114f85"}},
      {"18446744073709551615.0.0", {18446744073709551615ULL, 0, 0, "", ""}},
  };
  for (const auto& c : cases) {
    const auto v = parse_semver(c.text);
    // Ends the test on a failed parse, since the next line dereferences the result.
    ASSERT_TRUE(v) << c.text << ": " << v.error().description;
    EXPECT_EQ(*v, c.expected) << c.text;
  }
}

TEST(SemVer, RejectsMalformedVersionsWithADescription) {
  const char* cases[] = {
      "",         "1",          "1.0",       "1.0.1.2",
      "1..1",     ".1.1",       "1.1.",      "01.0.1",
      "1.00.1",   "1.0.01",     "v1.0.1",    " 1.0.1",
      "1.0.1 ",   "-1.0.1",     "1.-0.1",    "+1.0.1",
      "1.0.1-",   "1.0.1+",     "1.0.1-01",  "1.0.1-a..b",
      "1.0.1-a.", "1.0.1+a..b", "1.0.1+a+b", "1.0.1-a_b",
      "1.0.1-é",  "1.0.x",      "1.0.1-+b",  "18446744073709551616.0.0",
  };
  for (const char* text : cases) {
    const auto v = parse_semver(text);
    ASSERT_FALSE(v) << '"' << text << '"';
    EXPECT_NE(v.error().description.find(text), std::string::npos) << v.error().description;
  }
}

}  // namespace
}  // namespace marzelis

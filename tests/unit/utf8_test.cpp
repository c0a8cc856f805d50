/*
 * Runs byte strings through the UTF-8 repair and compares the results byte for byte, with the
 * number of replacements per malformed sequence as the main point.
 */
#include "core/utf8.h"

#include <gtest/gtest.h>

namespace marzelis {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kFffd = "\xEF\xBF\xBD";

struct Utf8Case {
  std::string_view name;
  std::string_view bytes;
  std::string expected;
};

// A cut-off sequence that was valid so far gives one replacement: E2 82 before "z" becomes one.
// Where the second byte cannot follow the lead, each byte counts alone: 80 may not follow E0, so
// E0 80 80 becomes three.
TEST(Utf8, ValidTextIsKeptAndEachMalformedSequenceBecomesOneReplacement) {
  const std::string r(kFffd);
  const Utf8Case cases[] = {
      {"ascii", "index.html", "index.html"},
      {"nul is valid", "a\0b"sv, std::string("a\0b", 3)},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"lone continuation", "a\x80z", "a" + r + "z"},
      {"truncated three-byte sequence", "a\xE2\x82z", "a" + r + "z"},
      {"truncated at the end", "a\xF0\x9F\x98", "a" + r},
      {"overlong two-byte form", "\xC0\xAF", r + r},
      {"overlong three-byte form", "\xE0\x80\x80", r + r + r},
      {"surrogate", "\xED\xA0\x80", r + r + r},
      {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"invalid lead byte", "\xFF\xFE", r + r},
      {"lead byte followed by ascii", "\xC3(", r + "("},
  };
  for (const Utf8Case& c : cases) {
    EXPECT_EQ(valid_utf8(c.bytes), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace marzelis

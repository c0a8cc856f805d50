/*
 * Checks which characters a window label may hold; an empty label is accepted.
 */
#include "core/window_label.h"

#include <gtest/gtest.h>

#include <string>

namespace marzelis {
namespace {

TEST(WindowLabel, AcceptsLettersDigitsAndTheFourMarks) {
  for (const char* label : {"main", "Main2", "a-b/c:d_e", "0", ""}) {
    EXPECT_FALSE(check_window_label(label)) << label;
  }
}

TEST(WindowLabel, RejectsAnyOtherCharacter) {
  using namespace std::string_literals;
  // The s suffix keeps "a\0b" three characters long; as a plain literal it would end at the NUL
  // and leave the valid label "a".
  for (const std::string& label :
       {"main window"s, "main."s, "a\\b"s, "é"s, "tab\t"s, "a\0b"s, "main!"s}) {
    const auto error = check_window_label(label);
    ASSERT_TRUE(error) << label;
    EXPECT_NE(error->description.find("window label"), std::string::npos);
  }
}

}  // namespace
}  // namespace marzelis

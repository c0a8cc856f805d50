// The register field in the engine users get: the compiled-in page in a real
// web view, typed into with real key events from the X server (xdotool), the
// field's text, caret and stored value read back from the page.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_table.h"
#include "tests/gtk/web_view_fixture.h"

namespace marzelis::testing {
namespace {

struct EditCase {
  const char* name;
  const char* start;
  // xdotool key names, sent after `start` has been typed; "paste:<text>" puts
  // the text on the clipboard and presses Control+V.
  std::vector<std::string> keys;
  const char* text;
  // Caret after the edit; below 0 where the caret is left open.
  int caret;
  // Text once the field has lost focus.
  const char* blurred;
  // Word cell of the register after a calculation.
  const char* stored;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class RegisterField : public WebViewTest, public ::testing::WithParamInterface<EditCase> {
 protected:
  void SetUp() override {
    WebViewTest::SetUp();
    ASSERT_TRUE(load(page_assets(), kAppPolicy)) << load_error().value_or("timeout");
    ASSERT_TRUE(wait_for("document.getElementById('outlined-input-0')?.value === '0'"))
        << "no register field";
    // Key releases seen by the page: tells when the keys sent so far are handled.
    ASSERT_TRUE(
        evaluate("window.__keyups = 0;"
                 "document.addEventListener('keyup', () => window.__keyups++, true);"
                 "return true;"));
    gtk_window_present(window());
    ASSERT_TRUE(spin_until([&] { return gtk_window_is_active(window()); }))
        << "the window got no focus";
    gtk_widget_grab_focus(GTK_WIDGET(view()));
    ASSERT_EQ(evaluate("const i = document.getElementById('outlined-input-0'); i.focus();"
                       "return document.activeElement === i;"),
              "true");
  }

  // Sends each key (a chord such as ctrl+a counts each of its keys) through
  // the X server and waits until the page has seen them all released.
  void keys(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      if (name.starts_with("paste:")) {
        paste(name.substr(6));
        continue;
      }
      const std::string expected =
          std::to_string(sent_ += 1 + static_cast<int>(std::count(name.begin(), name.end(), '+')));
      press(name);
      ASSERT_TRUE(wait_for("window.__keyups >= " + expected))
          << "key " << name << " did not reach the page";
    }
    // The field sets the caret again on the next turn of the page's loop.
    spin_for(0.1);
  }

  void type(std::string_view digits) {
    std::vector<std::string> names;
    for (char d : digits) names.emplace_back(1, d);
    keys(names);
  }

  // Types the digits in one go, as fast as the X server takes them, and waits
  // until the page has seen them all released.
  void type_at_once(const std::string& digits) {
    sent_ += static_cast<int>(digits.size());
    run_xdotool({"type", "--clearmodifiers", "--delay", "0", digits});
    ASSERT_TRUE(wait_for("window.__keyups >= " + std::to_string(sent_)))
        << digits << " did not reach the page";
  }

  void paste(const std::string& text) {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), -1);
    keys({"ctrl+v"});
  }

  std::string field_text() {
    return evaluate("return document.getElementById('outlined-input-0').value;").value();
  }

  std::string caret() {
    return evaluate(
               "const i = document.getElementById('outlined-input-0');"
               "return i.selectionStart + ',' + i.selectionEnd;")
        .value();
  }

  std::string stored_word() {
    evaluate(
        "[...document.querySelectorAll('[role=button]')]"
        ".find((b) => b.textContent === 'Calcular memórias').click(); return true;");
    return evaluate("return document.querySelector('tbody tr').children[2].textContent;").value();
  }

 private:
  // One key or chord through the X server's test extension.
  static void press(const std::string& name) { run_xdotool({"key", "--clearmodifiers", name}); }

  static void run_xdotool(std::vector<std::string> args) {
    std::vector<gchar*> argv{const_cast<gchar*>("xdotool")};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    gint status = 0;
    GError* raw = nullptr;
    const bool ran = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                                  nullptr, nullptr, nullptr, &status, &raw);
    const shell::GErrorPtr error(raw);
    ASSERT_TRUE(ran && g_spawn_check_wait_status(status, nullptr))
        << (error ? error->message : "xdotool failed");
  }

  int sent_ = 0;
};

TEST_P(RegisterField, EditGivesTextCaretAndStoredValue) {
  const EditCase& c = GetParam();
  keys({"ctrl+a"});
  type(c.start);
  ASSERT_EQ(field_text(), c.start);
  keys(c.keys);
  EXPECT_EQ(field_text(), c.text);
  if (c.caret >= 0) {
    EXPECT_EQ(caret(), std::to_string(c.caret) + "," + std::to_string(c.caret));
  }
  keys({"shift+Tab"});
  EXPECT_EQ(field_text(), c.blurred);
  EXPECT_EQ(stored_word(), c.stored);
}

const EditCase kCases[] = {
    {"PointTypedInTwelve", "12", {"Left", "period"}, "12", 1, "12", "12"},
    {"MinusTypedInTwelve", "12", {"Left", "minus"}, "12", 1, "12", "12"},
    {"LetterTypedInTwelve", "12", {"Left", "a"}, "12", 1, "12", "12"},
    {"CommaTypedInFrontOfTwelve", "12", {"Home", "comma"}, "12", 0, "12", "12"},
    {"PointTypedOverTheSelectedOne", "12", {"Home", "shift+Right", "period"}, "0", 0, "0", "0"},
    {"PointAndFivePastedBehindTwelve", "12", {"paste:.5"}, "125", 3, "125", "125"},
    {"PointAndFivePastedInTwelve", "12", {"Left", "paste:.5"}, "152", 2, "152", "152"},
    {"DecimalPastedOverZero", "0", {"ctrl+a", "paste:1.5"}, "1", 1, "1", "1"},
    {"NegativePastedOverZero", "0", {"ctrl+a", "paste:-42"}, "42", 2, "42", "42"},
    {"LeadingZerosKeptWhileFocused", "0", {"0", "7"}, "007", 3, "7", "7"},
    {"ShiftArrowSelectionReplaced",
     "1234",
     {"shift+Left", "shift+Left", "9"},
     "129",
     3,
     "129",
     "129"},
    {"BackspaceInTheMiddle", "1234", {"Left", "BackSpace"}, "124", 2, "124", "124"},
    {"DeleteInFront", "1234", {"Home", "Delete"}, "234", 0, "234", "234"},
    {"SixthDigitRefused", "65535", {"0"}, "65535", -1, "65535", "65535"},
    {"ChangeTo65536Refused", "65535", {"shift+Left", "6"}, "65535", -1, "65535", "65535"},
    {"OnlyDigitDeletedShowsZeroWithCaretInFront", "5", {"BackSpace"}, "0", 0, "0", "0"},
    {"DigitTypedIntoTheEmptiedFieldGoesInFront", "5", {"BackSpace", "3"}, "30", 1, "30", "30"},
    {"OnlyZeroDeletedStaysEmpty", "0", {"BackSpace"}, "", 0, "", "0"},
};

INSTANTIATE_TEST_SUITE_P(Edits, RegisterField, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using RegisterTyping = RegisterField;

// Typing at full speed settles each time on the typed text: a field whose
// text and reported value chased each other would flip between two texts or
// hang the page.
TEST_F(RegisterTyping, FastTypingSettlesManyTimesOver) {
  for (int round = 0; round < 10; ++round) {
    for (const char* text : {"6553", "65535", "1209", "7000"}) {
      keys({"ctrl+a"});
      type_at_once(text);
      spin_for(0.05);
      ASSERT_EQ(field_text(), text) << "round " << round;
    }
  }
  EXPECT_EQ(stored_word(), "7000");
}

}  // namespace
}  // namespace marzelis::testing

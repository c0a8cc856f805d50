// The register field in the engine users get: the compiled-in page in a real
// web view, typed into with real key events from the X server (xdotool), the
// field's text, caret and stored value read back from the page.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_table.h"
#include "core/glib_ptr.h"
#include "web_view_fixture.h"

namespace marzelis::testing {
namespace {

// One case of tests/shared/edit-cases.json, the table that the field's logic
// (Vitest) and the Chromium test of the page read as well; its README says
// what each member means. `blurred` is `text` where the case leaves it out.
struct EditCase {
  std::string name;
  std::string start;
  std::vector<std::string> keys;
  std::string text;
  std::optional<int> caret = std::nullopt;
  std::optional<std::string> blurred = std::nullopt;
  std::string stored;
};

// The cases, in the table's order, made into rows by the build.
const std::vector<EditCase> kEditCases = {
#include "edit-cases.inc"
};

// The X key name (xdotool's) of a Playwright key or chord such as
// "Shift+ArrowLeft"; nothing for a key this table does not know.
std::optional<std::string> x_key(std::string_view chord) {
  static const std::map<std::string_view, std::string_view> names{{"Control", "ctrl"},
                                                                  {"Shift", "shift"},
                                                                  {"ArrowLeft", "Left"},
                                                                  {"ArrowRight", "Right"},
                                                                  {"Backspace", "BackSpace"},
                                                                  {"Delete", "Delete"},
                                                                  {"Home", "Home"},
                                                                  {"End", "End"},
                                                                  {"Tab", "Tab"},
                                                                  {".", "period"},
                                                                  {"-", "minus"},
                                                                  {",", "comma"},
                                                                  {" ", "space"}};
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t plus = chord.find('+', at);
    const std::string_view part =
        chord.substr(at, plus == std::string_view::npos ? plus : plus - at);
    if (const auto found = names.find(part); found != names.end()) {
      out += found->second;
    } else if (part.size() == 1 && g_ascii_isalnum(part[0])) {
      // A letter under a modifier is the key, not the capital: Control+A is ctrl+a.
      out += at > 0 ? g_ascii_tolower(part[0]) : part[0];
    } else {
      return std::nullopt;
    }
    if (plus == std::string_view::npos) return out;
    out += '+';
    at = plus + 1;
  }
}

class RegisterField : public WebViewTest {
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
    ASSERT_EQ(evaluate("window.__freshTable = document.querySelector('tbody').innerHTML;"
                       "return true;"),
              "true");
  }

  // The page as a fresh load leaves it (one register holding 0, no results),
  // the field focused.
  void reset() {
    click_button("Reiniciar");
    ASSERT_TRUE(
        wait_for("document.getElementById('outlined-input-0')?.value === '0' &&"
                 "document.querySelector('tbody').innerHTML === window.__freshTable"))
        << "the page did not reset";
    ASSERT_EQ(evaluate("const i = document.getElementById('outlined-input-0'); i.focus();"
                       "return document.activeElement === i;"),
              "true");
  }

  // Sends the keys through the X server, each run between two pastes in one
  // go, and waits until the page has seen them all released.
  void keys(const std::vector<std::string>& names) {
    std::vector<std::string> run;
    for (const std::string& name : names) {
      if (name.starts_with("paste:")) {
        send(run);
        run.clear();
        gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), name.substr(6).c_str(),
                               -1);
        run.emplace_back("ctrl+v");
        continue;
      }
      const std::optional<std::string> key = x_key(name);
      ASSERT_TRUE(key) << "no X key for " << name;
      run.push_back(*key);
    }
    send(run);
    // The field sets the caret again on the next turn of the page's loop.
    spin_for(0.1);
  }

  // Replaces the field's text by typing `text` over all of it.
  void retype(std::string_view text) {
    std::vector<std::string> names{"Control+a"};
    for (char c : text) names.emplace_back(1, c);
    keys(names);
  }

  // Types the digits in one go, as fast as the X server takes them.
  void type_at_once(const std::string& digits) {
    xdotool({"type", "--clearmodifiers", "--delay", "0", digits}, static_cast<int>(digits.size()));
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

  // Runs one case; a fatal failure ends this case only.
  void run(const EditCase& c) {
    reset();
    retype(c.start);
    ASSERT_EQ(field_text(), c.start);
    keys(c.keys);
    EXPECT_EQ(field_text(), c.text);
    if (c.caret) {
      EXPECT_EQ(caret(), std::to_string(*c.caret) + "," + std::to_string(*c.caret));
    }
    keys({"Shift+Tab"});
    EXPECT_EQ(field_text(), c.blurred.value_or(c.text));
    EXPECT_EQ(stored_word(), c.stored);
  }

  static int failures() {
    const ::testing::TestResult* result =
        ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int count = 0;
    for (int i = 0; i < result->total_part_count(); ++i) {
      count += result->GetTestPartResult(i).failed() ? 1 : 0;
    }
    return count;
  }

  std::string stored_word() {
    click_button("Calcular memórias");
    return evaluate("return document.querySelector('tbody tr').children[2].textContent;").value();
  }

 private:
  void click_button(const std::string& label) {
    evaluate(
        "[...document.querySelectorAll('[role=button], button')]"
        ".find((b) => b.textContent === '" +
        label + "').click(); return true;");
  }

  // Keys or chords through the X server's test extension (a chord such as
  // ctrl+a counts each of its keys), then the wait for the page's key releases.
  void send(const std::vector<std::string>& run) {
    if (run.empty()) return;
    std::vector<std::string> args{"key", "--clearmodifiers"};
    int count = 0;
    for (const std::string& key : run) {
      count += 1 + static_cast<int>(std::count(key.begin(), key.end(), '+'));
      args.push_back(key);
    }
    xdotool(std::move(args), count);
  }

  // Runs xdotool with `args`, then waits until the page has seen `keys` more
  // key releases.
  void xdotool(std::vector<std::string> args, int keys) {
    std::vector<gchar*> argv{const_cast<gchar*>("xdotool")};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    sent_ += keys;
    gint status = 0;
    GError* raw = nullptr;
    const bool ran = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                                  nullptr, nullptr, nullptr, &status, &raw);
    const GErrorPtr error(raw);
    ASSERT_TRUE(ran && g_spawn_check_wait_status(status, nullptr))
        << (error ? error->message : "xdotool failed");
    ASSERT_TRUE(wait_for("window.__keyups >= " + std::to_string(sent_)))
        << "keys did not reach the page";
  }

  int sent_ = 0;
};

// Every case on one loaded page, reset between cases; each case is reported
// by its name, and a failing one does not stop the cases after it.
TEST_F(RegisterField, EditsGiveTextCaretAndStoredValue) {
  ASSERT_FALSE(kEditCases.empty()) << "no case in tests/shared/edit-cases.json";
  for (const EditCase& c : kEditCases) {
    SCOPED_TRACE(c.name);
    const int failures_before = failures();
    run(c);
    std::printf("[ %s ] %s\n", failures() > failures_before ? "  FAILED" : "      OK",
                c.name.c_str());
  }
}

// Typing at full speed settles each time on the typed text: a field whose
// text and reported value chased each other would flip between two texts or
// hang the page.
TEST_F(RegisterField, FastTypingSettlesManyTimesOver) {
  reset();
  for (int round = 0; round < 10; ++round) {
    for (const char* text : {"6553", "65535", "1209", "7000"}) {
      keys({"Control+a"});
      type_at_once(text);
      spin_for(0.05);
      ASSERT_EQ(field_text(), text) << "round " << round;
    }
  }
  EXPECT_EQ(stored_word(), "7000");
}

}  // namespace
}  // namespace marzelis::testing

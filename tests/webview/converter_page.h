#pragma once

// The converter page, served from the compiled-in table through the app
// scheme in the fixture's real web view, and real key strokes from the X
// server (xdotool) to drive it.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_table.h"
#include "web_view_fixture.h"

namespace marzelis::testing {

// Runs an X tool to its end while the main loop keeps turning, so the window
// can answer the window manager meanwhile.
inline bool run_tool(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  GPid pid = 0;
  GError* raw_error = nullptr;
  if (!g_spawn_async(nullptr, args.data(), nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                     nullptr, nullptr, &pid, &raw_error)) {
    const GErrorPtr error(raw_error);
    ADD_FAILURE() << argv.front() << ": " << error->message;
    return false;
  }
  struct Exit {
    bool done = false;
    int status = 0;
  } exit;
  g_child_watch_add(
      pid,
      [](GPid child, gint status, gpointer data) {
        auto* exit = static_cast<Exit*>(data);
        exit->status = status;
        exit->done = true;
        g_spawn_close_pid(child);
      },
      &exit);
  // The watch holds &exit until the child is gone: wait for it in any case.
  spin_until([&] { return exit.done; }, 600);
  GError* wait_error = nullptr;
  const bool ok = g_spawn_check_wait_status(exit.status, &wait_error);
  const GErrorPtr error(wait_error);
  EXPECT_TRUE(ok) << argv.front() << " " << argv[1] << ": " << (error ? error->message : "");
  return ok;
}

// The texts of the results table, row by row.
inline constexpr std::string_view kRows =
    "return JSON.stringify([...document.querySelectorAll('tbody tr')]"
    ".map((row) => [...row.querySelectorAll('td')].map((td) => td.textContent)));";

// What has the keyboard focus: its id, else its text, else its tag.
inline constexpr std::string_view kFocused =
    "const e = document.activeElement;"
    "return e === null ? 'none' : (e.id || e.textContent || e.tagName);";

// The key releases the page has seen, counted from the first call on (and
// again from a reload of the page).
inline constexpr std::string_view kKeyReleases =
    "if (window.keyReleasesSeen === undefined) {"
    "  window.keyReleasesSeen = 0;"
    "  window.addEventListener('keyup', () => { window.keyReleasesSeen += 1; }, true);"
    "}"
    "return String(window.keyReleasesSeen);";

class ConverterPage : public WebViewTest {
 protected:
  void SetUp() override {
    WebViewTest::SetUp();
    ASSERT_TRUE(load(page_assets(), kAppPolicy)) << load_error().value_or("timeout");
    ASSERT_TRUE(wait_for("document.getElementById('outlined-input-0') !== null"))
        << "the page drew no field";
  }

  // Gives the window and its web view the keyboard, as a click of the user
  // would; the window is found by a title of this process's own.
  void focus_page() {
    const std::string title = "page test " + std::to_string(getpid());
    gtk_window_set_title(window(), title.c_str());
    ASSERT_TRUE(run_tool(
        {"xdotool", "search", "--sync", "--name", "^" + title + "$", "windowactivate", "--sync"}));
    gtk_widget_grab_focus(GTK_WIDGET(view()));
    spin_for(0.2);
  }

  // Presses the keys, then waits until the page has had the release of each
  // key of them, a modifier too: xdotool ends once the X server has the
  // strokes, and a busy web process may take them much later, so that a
  // focus read at once would be the one before. A key that leaves the page
  // is waited for no longer than a few seconds; the test then reads what is.
  void keys(std::vector<std::string> names) {
    const std::string counted = evaluate(kKeyReleases).value_or("0");
    long releases = std::strtol(counted.c_str(), nullptr, 10);
    for (const std::string& name : names) {
      releases += 1 + std::count(name.begin(), name.end(), '+');
    }
    names.insert(names.begin(), {"xdotool", "key", "--delay", "60"});
    run_tool(std::move(names));
    wait_for("window.keyReleasesSeen >= " + std::to_string(releases), 5);
    spin_for(0.2);
  }

  void type(std::string text) { run_tool({"xdotool", "type", "--delay", "60", std::move(text)}); }

  std::string focused() { return evaluate(kFocused).value_or("?"); }
};

}  // namespace marzelis::testing

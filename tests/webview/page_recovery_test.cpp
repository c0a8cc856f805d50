// The converter page after its web process dies, in a real window under the
// display of tests/harness/with-display: the page view's recovery loads it again,
// and the keyboard and a calculation work in the new page; a process that
// keeps dying is left dead, with one line saying why.

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "converter_page.h"
#include "core/reload_guard.h"

namespace marzelis::testing {
namespace {

// The live web processes under this process (WebKit may start them through
// a launcher, so any descendant counts), from /proc.
std::vector<pid_t> web_processes() {
  struct Process {
    pid_t parent;
    std::string name;
    char state;
  };
  std::map<pid_t, Process> processes;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string dir = entry.path().filename();
    if (dir.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;  // it ended meanwhile
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    Process p{0, line.substr(open + 1, close - open - 1), '?'};
    rest >> p.state >> p.parent;
    processes[std::stoi(dir)] = p;
  }
  std::vector<pid_t> found;
  for (const auto& [pid, p] : processes) {
    if (p.name != "WebKitWebProces" || p.state == 'Z') continue;
    for (pid_t up = p.parent; up > 1 && processes.contains(up); up = processes[up].parent) {
      if (up == getpid()) {
        found.push_back(pid);
        break;
      }
    }
  }
  return found;
}

class RecoveredPage : public ConverterPage {
 protected:
  void SetUp() override {
    announce_web_process_deaths();
    view_lines_ = [this](std::string_view line) { lines_ += line; };
    ConverterPage::SetUp();
    if (HasFatalFailure()) return;
    g_signal_connect(view(), "web-process-terminated", G_CALLBACK(on_terminated), this);
  }

  // Ends the page's one web process by a real SIGKILL and waits for the view
  // to report it.
  void kill_web_process() {
    const std::vector<pid_t> pids = web_processes();
    ASSERT_EQ(pids.size(), 1u) << "web processes: " << pids.size();
    const int before = deaths_;
    ASSERT_EQ(kill(pids.front(), SIGKILL), 0);
    ASSERT_TRUE(spin_until([&] { return deaths_ > before; })) << "no death reported";
    EXPECT_EQ(reason_, WEBKIT_WEB_PROCESS_CRASHED);
  }

  bool page_is_back() {
    return wait_for("document.getElementById('outlined-input-0')?.value === '0'", 15);
  }

  // Tab reaches the field Memória 0 (after the three toolbar buttons), and
  // 16256 typed there calculates.
  void calculate_with_the_keyboard() {
    std::vector<std::string> walk;
    for (int tabs = 0; tabs < 6 && focused() != "outlined-input-0"; ++tabs) {
      keys({"Tab"});
      walk.push_back(focused());
    }
    ASSERT_EQ(focused(), "outlined-input-0") << ::testing::PrintToString(walk);
    EXPECT_EQ(evaluate("return document.activeElement.labels[0].textContent;"), "Memória 0");
    keys({"ctrl+a"});
    type("16256");
    ASSERT_TRUE(wait_for("document.getElementById('outlined-input-0').value === '16256'"));
    keys({"shift+Tab", "shift+Tab"});
    ASSERT_EQ(focused(), "Calcular memórias");
    keys({"Return"});
    ASSERT_TRUE(wait_for("document.querySelector('tbody td:nth-child(2)').textContent !== ''"))
        << "Enter calculated nothing";
    EXPECT_EQ(evaluate(kRows), R"([["Memória 0","3F80","16256","","","16256","","","",""]])");
  }

  int deaths_ = 0;
  WebKitWebProcessTerminationReason reason_{};
  std::string lines_;

 private:
  static void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                            gpointer data) {
    auto* self = static_cast<RecoveredPage*>(data);
    ++self->deaths_;
    self->reason_ = reason;
  }
};

TEST_F(RecoveredPage, ComesBackAfterTheViewTerminatesItsWebProcess) {
  focus_page();
  webkit_web_view_terminate_web_process(view());
  ASSERT_TRUE(spin_until([&] { return deaths_ == 1; })) << "no death reported";
  EXPECT_EQ(reason_, WEBKIT_WEB_PROCESS_TERMINATED_BY_API);
  ASSERT_TRUE(page_is_back()) << "the page did not come back";
  // A fresh start, with no history behind it (a page may close its own window
  // only then).
  EXPECT_EQ(evaluate("return history.length;"), "1");
  calculate_with_the_keyboard();
  EXPECT_EQ(lines_, "");
}

TEST_F(RecoveredPage, ComesBackAfterItsWebProcessIsKilled) {
  focus_page();
  // What was typed before is gone with the process: the new page starts afresh.
  keys({"Tab", "Tab", "Tab", "Tab", "ctrl+a"});
  type("77");
  ASSERT_TRUE(wait_for("document.getElementById('outlined-input-0').value === '77'"));
  kill_web_process();
  ASSERT_TRUE(page_is_back()) << "the page did not come back";
  calculate_with_the_keyboard();
  EXPECT_EQ(lines_, "");
}

TEST_F(RecoveredPage, ThirdDeathWithinAMinuteLeavesThePageAsItIs) {
  // Each reload's process is killed as soon as it runs script, not after the
  // whole page has drawn, so that the three deaths fall within the minute even
  // on a slow machine. (Killed before it has told WebKit its pid, it would take
  // the program down with it: a fault of the engine's, out of the page's reach.)
  for (int death = 1; death <= 2; ++death) {
    kill_web_process();
    ASSERT_TRUE(wait_for("true", 30)) << "no new web process after death " << death;
  }
  EXPECT_EQ(lines_, "");
  kill_web_process();
  spin_for(3);
  EXPECT_EQ(deaths_, 3);
  EXPECT_EQ(lines_, reload_refused_line(WebProcessEnd::crashed));
  EXPECT_TRUE(web_processes().empty());
  EXPECT_EQ(evaluate("return 1;", 5), std::nullopt) << "a page runs again";
}

}  // namespace
}  // namespace marzelis::testing

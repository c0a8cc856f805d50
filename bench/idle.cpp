// Idle-cost runner: starts each program in turn on the current X display (the
// one of tests/harness/with-display, whose X server is this runner's sibling),
// drives its page by keys sent through the XTest extension into each state a
// reader leaves it in, and records the CPU share, over a quiet stretch, of the
// program's whole process tree and of the X server; then, with a button's
// focus pulse running, how long Tab, Shift+Tab and digits take to show their
// effect.
//
// Usage: idle <milestone shim> <out.json> <log folder> <name>=<program>...
//        (a name that ends in "-fresh" is measured fresh only: a page without
//        the converter's controls)
//
// CPU share: utime + stime (/proc/<pid>/stat) summed over the processes,
// their difference across kQuietMs divided by that time; 100 is one core.
// The states: fresh (the first frame drawn, no key pressed), each toolbar
// button focused by Tab, the first field focused, a remove button focused
// (two registers), and 16 registers calculated with the focus left on
// "Calcular memórias". A key's effect is the page's report, at the next
// animation frame, of the focus it moved or the text it changed (the shim
// reports both); its time runs from the moment the key's press is flushed
// to the X server to the moment the report reaches this runner.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "processes.h"

namespace fs = std::filesystem;

namespace {

using bench::now_ms;

constexpr double kQuietMs = 10000;
// After a state is reached, before its quiet stretch: the focus pulse has
// begun, the leaving ripple of the last focus is gone.
constexpr double kSettleMs = 1500;
// After a state that first made a scroll area overflow: the engine shows that
// area's overlay scrollbars, holds them and fades them out, repainting at the
// display's rate all the while (about 2 s on 2.50, 3 s on 2.54); that is the
// engine's answer to the new content, not the cost of the page at rest.
constexpr double kScrollbarsSettleMs = 6000;
constexpr double kStartTimeoutMs = 60000;
// How long a key's effect is waited for; a key without effect by then ends
// the run, since the page's state is then no longer known.
constexpr double kEffectTimeoutMs = 30000;
constexpr int kKeyRounds = 10;

// utime + stime of the process, in clock ticks (0 once it is gone).
long long cpu_ticks(pid_t pid) {
  const std::string stat = bench::proc_text("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string skipped;
  // state, ppid, pgrp, session, tty_nr, tpgid, flags, minflt, cminflt, majflt, cmajflt
  for (int i = 0; i < 11; ++i) fields >> skipped;
  long long user = 0, system = 0;
  fields >> user >> system;
  return user + system;
}

long long tree_ticks(pid_t root) {
  long long sum = 0;
  for (const pid_t pid : bench::tree(root)) sum += cpu_ticks(pid);
  return sum;
}

// The X server that with-display started beside this runner.
std::optional<pid_t> x_server() {
  const pid_t parent = getppid();
  for (const auto& [pid, up] : bench::parents()) {
    if (up != parent) continue;
    const std::string name = bench::proc_text("/proc/" + std::to_string(pid) + "/comm");
    if (name.starts_with("Xvfb")) return pid;
  }
  return std::nullopt;
}

struct Report {
  double at = 0;
  std::string what;  // "focus <fields> <name>", "input <text>", "frame"...
};

class Session {
 public:
  Session(Display* display, pid_t program, pid_t x, int reports)
      : display_(display), program_(program), x_(x), reports_(reports) {}

  // Waits up to `timeout_ms` for the first report that starts with `prefix`;
  // reports before it are dropped.
  std::optional<Report> await(std::string_view prefix, double timeout_ms) {
    const double deadline = now_ms() + timeout_ms;
    while (true) {
      while (!lines_.empty()) {
        Report report = lines_.front();
        lines_.erase(lines_.begin());
        if (report.what.starts_with(prefix)) return report;
      }
      const double left = deadline - now_ms();
      if (left <= 0 || !read_reports(left)) return std::nullopt;
    }
  }

  // Presses (and releases) the key, with Shift held when asked; the time at
  // which the press went to the X server.
  double key(KeySym symbol, bool shift = false) {
    const KeyCode shift_code = XKeysymToKeycode(display_, XK_Shift_L);
    const KeyCode code = XKeysymToKeycode(display_, symbol);
    if (shift) XTestFakeKeyEvent(display_, shift_code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XFlush(display_);
    const double sent = now_ms();
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(display_, shift_code, False, CurrentTime);
    XFlush(display_);
    return sent;
  }

  // The key's time to the report that starts with `effect`, or nothing.
  std::optional<double> timed(KeySym symbol, bool shift, std::string_view effect) {
    lines_.clear();
    const double sent = key(symbol, shift);
    const auto report = await(effect, kEffectTimeoutMs);
    if (!report) return std::nullopt;
    return report->at - sent;
  }

  // Moves the focus by Tab (Shift+Tab) until it reaches the element named,
  // at most `steps` keys; true once there.
  bool move_to(std::string_view name, bool back = false, int steps = 8) {
    for (int i = 0; i < steps; ++i) {
      lines_.clear();
      key(XK_Tab, back);
      const auto report = await("focus ", kEffectTimeoutMs);
      if (!report) return false;
      focus_ = report->what;
      fields_ = std::atoi(report->what.c_str() + 6);
      if (report->what.ends_with(" " + std::string(name))) return true;
    }
    return false;
  }

  int fields() const { return fields_; }
  // The last focus report: "focus <fields> <name>".
  const std::string& focus() const { return focus_; }

  // The CPU shares of the program and of the X server over the quiet stretch,
  // which starts once the state has settled.
  std::pair<double, double> quiet_share(double settle_ms = kSettleMs) {
    pause(settle_ms);
    const long long program_before = tree_ticks(program_);
    const long long x_before = cpu_ticks(x_);
    const double start = now_ms();
    pause(kQuietMs);
    const double seconds = (now_ms() - start) / 1e3;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    return {100.0 * static_cast<double>(tree_ticks(program_) - program_before) / tick / seconds,
            100.0 * static_cast<double>(cpu_ticks(x_) - x_before) / tick / seconds};
  }

  // Waits `ms` without a key, taking what the program reports meanwhile.
  void pause(double ms) {
    const double until = now_ms() + ms;
    for (double left = ms; left > 0; left = until - now_ms()) {
      if (!read_reports(left)) usleep(static_cast<useconds_t>(left * 1e3));
    }
  }

 private:
  // Reads the report lines that come within `timeout_ms`; false once the
  // program's end of the pipe has closed.
  bool read_reports(double timeout_ms) {
    pollfd fd{reports_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(timeout_ms) + 1) <= 0) return true;
    char buffer[1024];
    const ssize_t got = read(reports_, buffer, sizeof buffer);
    if (got <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(got));
    for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
      const std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      // "<kind> <monotonic ms>[ <rest>]"
      const auto first = line.find(' ');
      const auto second = line.find(' ', first + 1);
      Report report{std::atof(line.c_str() + first + 1), line.substr(0, first)};
      if (second != std::string::npos) report.what += " " + line.substr(second + 1);
      lines_.push_back(report);
    }
    return true;
  }

  Display* display_;
  pid_t program_;
  pid_t x_;
  int reports_;
  std::string pending_;
  std::vector<Report> lines_;
  int fields_ = 0;
  std::string focus_ = "no focus yet";
};

class Results {
 public:
  explicit Results(const fs::path& path) : out_(path) { out_ << "[\n"; }
  ~Results() { out_ << "\n]\n"; }
  Results(const Results&) = delete;
  Results& operator=(const Results&) = delete;

  void share(const std::string& program, const std::string& state, std::pair<double, double> s) {
    line("{\"program\":\"" + program + "\",\"state\":\"" + state + "\",\"program_cpu\":" +
         std::to_string(s.first) + ",\"x_cpu\":" + std::to_string(s.second) + "}");
    std::fprintf(stderr, "idle: %s, %s: %.1f %% + X %.1f %%\n", program.c_str(), state.c_str(),
                 s.first, s.second);
  }

  void key(const std::string& program, const std::string& key, double ms) {
    line("{\"program\":\"" + program + "\",\"key\":\"" + key + "\",\"ms\":" + std::to_string(ms) +
         "}");
  }

  bool good() const { return out_.good(); }

 private:
  void line(const std::string& text) {
    out_ << (first_ ? "" : ",\n") << text;
    first_ = false;
  }
  std::ofstream out_;
  bool first_ = true;
};

bool fail(const std::string& program, const char* what, const std::string& focus = "") {
  std::fprintf(stderr, "idle: %s: %s%s%s\n", program.c_str(), what, focus.empty() ? "" : "; last ",
               focus.c_str());
  return false;
}

// The converter's states one after the other, then the keys while a button
// pulses; false (with a line on standard error) where the page does not
// follow.
bool converter(Session& session, Results& results, const std::string& name) {
  for (const char* button : {"Adicionar memória", "Calcular memórias", "Reiniciar"}) {
    if (!session.move_to(button))
      return fail(name, "Tab did not reach a toolbar button", session.focus());
    results.share(name, std::string(button) + " focused", session.quiet_share());
  }
  if (!session.move_to("outlined-input-0"))
    return fail(name, "Tab did not reach Memória 0", session.focus());
  results.share(name, "Memória 0 focused", session.quiet_share());

  if (!session.move_to("Adicionar memória", true))
    return fail(name, "no way back to the add button", session.focus());
  session.key(XK_Return);
  if (!session.move_to("Remover Memória 0"))
    return fail(name, "no second register to remove", session.focus());
  results.share(name, "Remover Memória 0 focused (2 registers)", session.quiet_share());

  // Enter on the add button until there are 16 fields, counted each time the
  // focus reaches "Calcular memórias" after the presses.
  for (int tries = 0; session.fields() < 16; ++tries) {
    if (tries == 3 || !session.move_to("Adicionar memória", true))
      return fail(name, "16 registers were not added", session.focus());
    for (int i = session.fields(); i < 16; ++i) {
      session.key(XK_Return);
      session.pause(150);
    }
    if (!session.move_to("Calcular memórias"))
      return fail(name, "Tab did not reach Calcular memórias", session.focus());
  }
  session.key(XK_Return);
  results.share(name, "16 registers calculated, Calcular memórias focused",
                session.quiet_share(kScrollbarsSettleMs));

  // From the pulsing "Calcular memórias" to the pulsing "Reiniciar", on to
  // the first field, two digits and their erasure there, and back; a button
  // has pulsed for a second before each key that leaves it. A digit can only
  // take effect in a field: they are typed there while the ripple of the
  // button just left still fades.
  for (int round = 0; round < kKeyRounds; ++round) {
    const auto step = [&](KeySym key, bool shift, std::string_view effect, const char* label,
                          double rest_ms) {
      const auto ms = session.timed(key, shift, effect);
      if (!ms) return fail(name, "a key took no effect within 30 s");
      if (label != nullptr) results.key(name, label, *ms);
      session.pause(rest_ms);
      return true;
    };
    session.pause(1000);
    if (!step(XK_Tab, false, "focus 16 Reiniciar", "Tab", 1000) ||
        !step(XK_Tab, false, "focus 16 outlined-input-0", "Tab", 300) ||
        !step(XK_1, false, "input 1", "digit", 300) ||
        !step(XK_2, false, "input 12", "digit", 300) ||
        !step(XK_BackSpace, false, "input 1", nullptr, 100) ||
        !step(XK_BackSpace, false, "input", nullptr, 300) ||
        !step(XK_Tab, true, "focus 16 Reiniciar", "Shift+Tab", 1000) ||
        !step(XK_Tab, true, "focus 16 Calcular memórias", "Shift+Tab", 0))
      return false;
  }
  return true;
}

bool measure(Display* display, pid_t x, const bench::Program& program, const std::string& shim,
             const fs::path& logs, Results& results) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return fail(program.name, "no pipe");
  const pid_t pid = bench::launch(program, shim, pipe_fds[1], logs / (program.name + ".log"));
  close(pipe_fds[1]);
  Session session(display, pid, x, pipe_fds[0]);
  bool ok = session.await("frame", kStartTimeoutMs).has_value();
  if (!ok) fail(program.name, "no first frame");
  if (ok) results.share(program.name, "fresh", session.quiet_share());
  if (ok && !program.name.ends_with("-fresh")) ok = converter(session, results, program.name);
  close(pipe_fds[0]);
  bench::stop(pid);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: idle <shim> <out.json> <log folder> <name>=<program>...\n");
    return 2;
  }
  const std::string shim = fs::absolute(argv[1]);
  const fs::path logs = argv[3];
  std::vector<bench::Program> programs;
  for (int i = 4; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto equals = arg.find('=');
    if (equals == std::string_view::npos) {
      std::fprintf(stderr, "idle: %s is not <name>=<program>\n", argv[i]);
      return 2;
    }
    programs.push_back(
        {std::string(arg.substr(0, equals)), std::string(arg.substr(equals + 1)), {}});
  }
  Display* display = XOpenDisplay(nullptr);
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (display == nullptr ||
      !XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    std::fprintf(stderr, "idle: no X display with the XTest extension\n");
    return 1;
  }
  const auto x = x_server();
  if (!x) {
    std::fprintf(stderr, "idle: no Xvfb beside this runner (run it under with-display)\n");
    return 1;
  }
  fs::create_directories(logs);
  bool ok = true;
  {
    Results results(argv[2]);
    for (const auto& program : programs) {
      fs::remove(logs / (program.name + ".log"));
      ok = measure(display, *x, program, shim, logs, results) && ok;
    }
    ok = ok && results.good();
  }
  XCloseDisplay(display);
  return ok ? 0 : 1;
}

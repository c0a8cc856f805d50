// Start-up runner: starts each program in turn, round by round (A B C A B C
// ...), on the current X display, and records per run the milestones since
// launch and the memory of the program and its engine child processes.
//
// Usage: startup <milestone shim> <rounds> <out.json> <log folder>
//                [--bind <name> <file> <over>]... <name>=<program>...
//
// With --bind, the program <name> runs in a private mount namespace of its own
// in which <file> is bind-mounted over <over> (/etc/hosts, say), so that one
// run can hold programs that see the network differently.
//
// Round 0 is a warm-up and is marked as such. Window mapped is seen from
// outside: the first MapNotify of a managed top-level window on the root
// window. The page milestones come from the LD_PRELOAD shim on a pipe. Memory:
// RSS and PSS summed over the program and every descendant, sampled when page
// ready arrives and then every 100 ms for one second after the first frame;
// peak RSS is the sum of the processes' high-water marks, peak PSS the largest
// sampled sum.

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "processes.h"

namespace fs = std::filesystem;

namespace {

using bench::Bind;
using bench::launch;
using bench::now_ms;
using bench::proc_text;
using bench::Program;
using bench::stop;
using bench::tree;

constexpr double kRunTimeoutMs = 60000;
constexpr double kSettleMs = 1000;
constexpr double kSampleEveryMs = 100;

struct Memory {
  long rss_kb = 0;
  long pss_kb = 0;
  long hwm_kb = 0;
};

struct Run {
  std::string program;
  int round = 0;
  std::map<std::string, double> ms;  // milestone -> ms since launch
  std::optional<double> script_to_ready_ms;
  Memory at_ready;
  long peak_rss_kb = 0;
  long peak_pss_kb = 0;
};

// The value in kB of the line `key` of a /proc file ("Rss:   1234 kB").
long field_kb(const fs::path& file, std::string_view key) {
  std::istringstream in(proc_text(file));
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(key)) return std::atol(line.c_str() + key.size());
  }
  return 0;
}

Memory memory(pid_t root) {
  Memory sum;
  for (const pid_t pid : tree(root)) {
    const fs::path dir = "/proc/" + std::to_string(pid);
    sum.rss_kb += field_kb(dir / "smaps_rollup", "Rss:");
    sum.pss_kb += field_kb(dir / "smaps_rollup", "Pss:");
    sum.hwm_kb += field_kb(dir / "status", "VmHWM:");
  }
  return sum;
}

bool is_window_mapped(Display* display, const XEvent& event) {
  return event.type == MapNotify && event.xmap.event == DefaultRootWindow(display) &&
         !event.xmap.override_redirect;
}

// When the run stops: a while after the first frame, memory sampled meanwhile.
struct Settling {
  std::optional<double> end;
  double next_sample = 0;
};

void discard_x_events(Display* display) {
  while (XPending(display) > 0) {
    XEvent discarded;
    XNextEvent(display, &discarded);
  }
}

// Records when the program's window is mapped, from the X events waiting.
void take_x_events(Display* display, double start, Run& run) {
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (is_window_mapped(display, event) && !run.ms.contains("mapped"))
      run.ms["mapped"] = now_ms() - start;
  }
}

// Takes the complete milestone lines of the shim out of `pending` into `run`;
// the first frame starts the settling time.
void take_milestones(std::string& pending, double start, pid_t pid, Run& run, Settling& settling) {
  for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
    std::istringstream line(pending.substr(0, end));
    pending.erase(0, end + 1);
    std::string milestone, extra;
    double at = 0;
    line >> milestone >> at >> extra;
    run.ms[milestone] = at - start;
    if (milestone == "ready") {
      run.at_ready = memory(pid);
      run.peak_pss_kb = run.at_ready.pss_kb;
      if (extra != "-" && !extra.empty()) run.script_to_ready_ms = std::atof(extra.c_str());
    } else if (milestone == "frame") {
      settling.end = now_ms() + kSettleMs;
      settling.next_sample = now_ms();
    }
  }
}

// The first milestone that `run` lacks, or null when it has them all. Load
// finished is not among them: with a font host that never answers, the load
// of its style sheet never ends, and the page is drawn all the same.
const char* missing_milestone(const Run& run) {
  for (const char* milestone : {"mapped", "committed", "ready", "frame"}) {
    if (!run.ms.contains(milestone)) return milestone;
  }
  return nullptr;
}

std::optional<Run> run_once(Display* display, const Program& program, int round,
                            const std::string& shim, const fs::path& logs) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
  discard_x_events(display);

  Run run;
  run.program = program.name;
  run.round = round;
  const double start = now_ms();
  const fs::path log = logs / (program.name + ".log");
  const pid_t pid = launch(program, shim, pipe_fds[1], log);
  close(pipe_fds[1]);

  std::string pending;
  Settling settling;
  while (true) {
    const double now = now_ms();
    if (now - start > kRunTimeoutMs) break;
    if (settling.end && now >= settling.next_sample) {
      const Memory m = memory(pid);
      run.peak_pss_kb = std::max(run.peak_pss_kb, m.pss_kb);
      run.peak_rss_kb = std::max(run.peak_rss_kb, m.hwm_kb);
      if (now >= *settling.end) break;
      settling.next_sample = now + kSampleEveryMs;
    }
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {pipe_fds[0], POLLIN, 0}};
    const int timeout =
        settling.end ? static_cast<int>(std::max(1.0, settling.next_sample - now)) : 100;
    poll(fds, 2, XPending(display) > 0 ? 0 : timeout);
    take_x_events(display, start, run);
    if ((fds[1].revents & (POLLIN | POLLHUP)) == 0) continue;
    char buffer[512];
    const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
    if (got <= 0) break;  // the program is gone
    pending.append(buffer, static_cast<std::size_t>(got));
    take_milestones(pending, start, pid, run, settling);
  }
  close(pipe_fds[0]);
  stop(pid);
  if (const char* missing = missing_milestone(run)) {
    std::fprintf(stderr, "startup: %s round %d: no %s milestone (see %s)\n", program.name.c_str(),
                 round, missing, log.c_str());
    return std::nullopt;
  }
  return run;
}

std::string json(const Run& run, bool warm_up) {
  std::ostringstream out;
  out << "{\"program\":\"" << run.program << "\",\"round\":" << run.round
      << ",\"warm_up\":" << (warm_up ? "true" : "false");
  for (const auto& [milestone, ms] : run.ms) out << ",\"" << milestone << "_ms\":" << ms;
  if (run.script_to_ready_ms) out << ",\"script_to_ready_ms\":" << *run.script_to_ready_ms;
  out << ",\"ready_rss_kb\":" << run.at_ready.rss_kb << ",\"ready_pss_kb\":" << run.at_ready.pss_kb
      << ",\"peak_rss_kb\":" << run.peak_rss_kb << ",\"peak_pss_kb\":" << run.peak_pss_kb << "}";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr,
                 "usage: startup <shim> <rounds> <out.json> <log folder>"
                 " [--bind <name> <file> <over>]... <name>=<program>...\n");
    return 2;
  }
  const std::string shim = fs::absolute(argv[1]);
  const int rounds = std::atoi(argv[2]);
  const fs::path out_path = argv[3];
  const fs::path logs = argv[4];
  std::vector<Program> programs;
  std::map<std::string, std::vector<Bind>> binds;
  for (int i = 5; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--bind" && i + 3 < argc) {
      binds[argv[i + 1]].push_back({fs::absolute(argv[i + 2]), argv[i + 3]});
      i += 3;
      continue;
    }
    const auto equals = arg.find('=');
    if (equals == std::string_view::npos) {
      std::fprintf(stderr, "startup: %s is not <name>=<program>\n", argv[i]);
      return 2;
    }
    const std::string name(arg.substr(0, equals));
    programs.push_back({name, std::string(arg.substr(equals + 1)), binds[name]});
  }

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "startup: no X display\n");
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XFlush(display);
  fs::create_directories(logs);
  for (const auto& program : programs) fs::remove(logs / (program.name + ".log"));

  std::ofstream out(out_path);
  out << "[\n";
  bool first = true;
  for (int round = 0; round <= rounds; ++round) {
    for (const auto& program : programs) {
      const auto run = run_once(display, program, round, shim, logs);
      if (!run) return 1;
      out << (first ? "" : ",\n") << json(*run, round == 0);
      first = false;
      std::fprintf(stderr, "\rstartup: round %d of %d, %s        ", round, rounds,
                   program.name.c_str());
    }
  }
  out << "\n]\n";
  std::fprintf(stderr, "\n");
  XCloseDisplay(display);
  return out.good() ? 0 : 1;
}

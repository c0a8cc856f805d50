#pragma once

// What the benchmark runners share: the clock, a program's start with the
// start-up milestone shim on a report pipe (in a mount namespace of its own
// when it has binds), the process tree it grows, and its end.

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

// The descriptor on which a program's shim writes its milestone lines.
constexpr int kReportFd = 3;

inline double now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Bind {
  std::string file;
  std::string over;
};

struct Program {
  std::string name;
  std::string path;
  std::vector<Bind> binds;
};

// The whole of a /proc file, or nothing once its process is gone (a read then
// fails with ESRCH, which the stream classes would throw for).
inline std::string proc_text(const fs::path& file) {
  std::string text;
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  close(fd);
  return text;
}

// The parent of every process, from /proc/<pid>/stat.
inline std::map<pid_t, pid_t> parents() {
  std::map<pid_t, pid_t> out;
  std::error_code error;
  for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename();
    pid_t pid = 0;
    if (std::from_chars(name.data(), name.data() + name.size(), pid).ec != std::errc{}) continue;
    const std::string stat = proc_text(it->path() / "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    std::string state;
    pid_t parent = 0;
    fields >> state >> parent;
    out[pid] = parent;
  }
  return out;
}

inline std::set<pid_t> tree(pid_t root) {
  const auto parent_of = parents();
  std::set<pid_t> members{root};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, parent] : parent_of) {
      if (members.contains(parent) && members.insert(pid).second) grew = true;
    }
  }
  return members;
}

inline pid_t launch(const Program& program, const std::string& shim, int report_write,
                    const fs::path& log) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (report_write == kReportFd) {
    fcntl(kReportFd, F_SETFD, 0);
  } else {
    dup2(report_write, kReportFd);
  }
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  dup2(out, STDOUT_FILENO);
  dup2(out, STDERR_FILENO);
  if (!program.binds.empty()) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      std::perror("startup: a mount namespace of its own");
      _exit(126);
    }
    for (const Bind& bind : program.binds) {
      if (mount(bind.file.c_str(), bind.over.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        std::perror(("startup: binding " + bind.file + " over " + bind.over).c_str());
        _exit(126);
      }
    }
  }
  setenv("LD_PRELOAD", shim.c_str(), 1);
  setenv("MARZELIS_BENCH_FD", std::to_string(kReportFd).c_str(), 1);
  execl(program.path.c_str(), program.path.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

// Ends the program and waits until it and the engine processes it started are gone.
inline void stop(pid_t pid) {
  const std::set<pid_t> members = tree(pid);
  kill(pid, SIGTERM);
  const double deadline = now_ms() + 5000;
  bool reaped = false;
  while (true) {
    if (!reaped) reaped = waitpid(pid, nullptr, WNOHANG) == pid;
    const bool all_gone = reaped && std::ranges::all_of(members, [pid](pid_t member) {
                            return member == pid || (kill(member, 0) != 0 && errno == ESRCH);
                          });
    if (all_gone) return;
    if (now_ms() > deadline) {
      for (const pid_t member : members) kill(member, SIGKILL);
    }
    usleep(10000);
  }
}

}  // namespace bench

#include "core/crash_line.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace marzelis {
namespace {

struct CrashSignal {
  int number;
  std::string_view name;
  std::string_view meaning;
};

constexpr std::array<CrashSignal, 5> kCrashSignals{{
    {SIGSEGV, "SIGSEGV", "invalid memory access"},
    {SIGBUS, "SIGBUS", "bus error"},
    {SIGILL, "SIGILL", "illegal instruction"},
    {SIGFPE, "SIGFPE", "arithmetic fault"},
    {SIGABRT, "SIGABRT", "aborted"},
}};

// Everything the handler needs is made at installation: it only writes and
// hands the signal back, with calls that are safe in a signal handler.
struct Prepared {
  std::array<char, 256> text{};
  std::size_t size = 0;
  struct sigaction previous = {};
};
std::array<Prepared, kCrashSignals.size()> prepared;

// Big enough for the handler and a write, on the main thread's own stack
// overflow too.
alignas(16) std::array<char, 64 * 1024> alternate_stack;

void on_crash(int number, siginfo_t* info, void*) {
  const auto* found = std::find_if(kCrashSignals.begin(), kCrashSignals.end(),
                                   [number](const CrashSignal& s) { return s.number == number; });
  Prepared& signal = prepared[static_cast<std::size_t>(found - kCrashSignals.begin())];
  const bool sent = info->si_code <= 0;
  // A fault signal that another process sent with kill is no fault: the run
  // goes on, as it does when the engine's handler in front lets it pass.
  if (sent && number != SIGABRT && info->si_pid != getpid()) return;
  if (write(STDERR_FILENO, signal.text.data(), signal.size) < 0) {
    // Nothing more can be said on a standard error that takes nothing.
  }
  sigaction(number, &signal.previous, nullptr);
  // A fault happens again as the handler returns, now under the previous
  // handling; a sent signal (abort's among them) is sent again, and arrives
  // as the handler returns.
  if (sent) raise(number);
}

}  // namespace

std::string crash_line_text(std::string_view program, std::string_view version, int signal) {
  const auto* found = std::find_if(kCrashSignals.begin(), kCrashSignals.end(),
                                   [signal](const CrashSignal& s) { return s.number == signal; });
  if (found == kCrashSignals.end()) return {};
  std::string text(program);
  text += ' ';
  text += version;
  text += " crashed: ";
  text += found->name;
  text += " (";
  text += found->meaning;
  text += ")\n";
  return text;
}

void install_crash_line(std::string_view program, std::string_view version) {
  stack_t stack{};
  stack.ss_sp = alternate_stack.data();
  stack.ss_size = alternate_stack.size();
  sigaltstack(&stack, nullptr);
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    const std::string text = crash_line_text(program, version, kCrashSignals[i].number);
    Prepared& signal = prepared[i];
    signal.size = std::min(text.size(), signal.text.size());
    std::memcpy(signal.text.data(), text.data(), signal.size);
    // A line cut short still ends the line.
    signal.text[signal.size - 1] = '\n';
    struct sigaction action = {};
    action.sa_sigaction = on_crash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(kCrashSignals[i].number, &action, &signal.previous);
  }
}

}  // namespace marzelis

#include "core/crash_line.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace marzelis {
namespace {

// As in a process that starts with no handler of these signals: a sanitizer
// build's own handlers, in front of the tests, would write reports of theirs.
void install() {
  for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) std::signal(signal, SIG_DFL);
  install_crash_line("Marzelis", "1.0.1");
}

// The whole of standard error, as a death test's pattern: the line alone.
std::string alone(int signal) {
  std::string pattern = "^";
  for (const char c : crash_line_text("Marzelis", "1.0.1", signal)) {
    if (c == '(' || c == ')') pattern += '\\';
    pattern += c;
  }
  return pattern + "$";
}

void null_write() { *static_cast<volatile int*>(nullptr) = 1; }

// A page of a file mapped past its end.
void past_the_end() {
  std::FILE* file = std::tmpfile();
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, fileno(file), 0);
  if (page == MAP_FAILED) std::_Exit(2);
  std::printf("%d", *static_cast<volatile char*>(page));
}

void illegal_instruction() {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("ud2");
#elif defined(__aarch64__)
  asm volatile("udf #0");
#else
  raise(SIGILL);
#endif
}

// Not instrumented: the undefined-behaviour sanitizer of the sanitizer build
// would report the division and exit before the processor faults.
__attribute__((no_sanitize("undefined"))) void divide_by_zero() {
#if defined(__x86_64__) || defined(__i386__)
  // Both volatile: a constant numerator lets the compiler do without the division.
  volatile int one = 1;
  volatile int zero = 0;
  std::printf("%d", one / zero);
#else
  raise(SIGFPE);
#endif
}

struct Crash {
  const char* what;
  int signal;
  std::function<void()> crash;
};

TEST(CrashLineDeathTest, EachCrashWritesItsLineThenEndsByItsSignal) {
  const Crash crashes[] = {
      {"a write through a null pointer", SIGSEGV, null_write},
      {"a read past a mapped file's end", SIGBUS, past_the_end},
      {"an illegal instruction", SIGILL, illegal_instruction},
      {"an integer division by zero", SIGFPE, divide_by_zero},
      {"an abort", SIGABRT, [] { std::abort(); }},
      {"an abort sent by another process", SIGABRT,
       [] {
         if (fork() == 0) {
           kill(getppid(), SIGABRT);
           _exit(0);
         }
         pause();
       }},
  };
  for (const Crash& c : crashes) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(
        {
          install();
          c.crash();
        },
        testing::KilledBySignal(c.signal), alone(c.signal));
  }
}

// The engine's JavaScript runtime, installed after the line, puts its own
// handler in front and hands on the faults that are not its own.
struct sigaction behind;
void engine_handler(int number, siginfo_t* info, void* context) {
  behind.sa_sigaction(number, info, context);
}

TEST(CrashLineDeathTest, AFaultHandedOnByAHandlerInFrontStillEndsTheProcess) {
  EXPECT_EXIT(
      {
        install();
        struct sigaction front = {};
        front.sa_sigaction = engine_handler;
        front.sa_flags = SA_SIGINFO;
        sigaction(SIGSEGV, &front, &behind);
        null_write();
      },
      testing::KilledBySignal(SIGSEGV), alone(SIGSEGV));
}

TEST(CrashLineDeathTest, AFaultSignalSentByAnotherProcessLetsTheRunGoOn) {
  EXPECT_EXIT(
      {
        install();
        const pid_t sender = fork();
        if (sender == 0) {
          kill(getppid(), SIGSEGV);
          _exit(0);
        }
        waitpid(sender, nullptr, 0);
        std::fputs("ran on\n", stderr);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "^ran on\n$");
}

TEST(CrashLine, OnlyCrashSignalsHaveALine) {
  EXPECT_EQ(crash_line_text("Marzelis", "1.0.1", SIGSEGV),
            "Marzelis 1.0.1 crashed: SIGSEGV (invalid memory access)\n");
  EXPECT_EQ(crash_line_text("Marzelis", "1.0.1", SIGTERM), "");
}

}  // namespace
}  // namespace marzelis

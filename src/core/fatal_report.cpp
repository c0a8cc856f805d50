/*
 * Builds one line from the calling thread's name and the failure's texts, writes it to standard
 * error, then ends the process through SIGABRT's default action.
 */
#include "core/fatal_report.h"

#include <pthread.h>

#include <array>
#include <csignal>
#include <cstdlib>

#include "core/line_sink.h"
#include "core/main_thread.h"

namespace marzelis {
namespace {

std::string current_thread_name() {
  if (is_main_thread()) return "main";
  // Linux limits a thread name to 15 characters plus the terminating null, so 16 bytes hold any
  // name.
  std::array<char, 16> name{};
  if (pthread_getname_np(pthread_self(), name.data(), name.size()) == 0 && name[0] != '\0') {
    return name.data();
  }
  return "<unnamed>";
}

}  // namespace

std::string fatal_report_text(std::string_view thread, std::string_view message,
                              std::string_view description) {
  std::string text = "thread '";
  text += thread;
  text += "' failed at start-up: ";
  text += message;
  // An empty description drops its separator too: message "x" on the main thread gives "thread
  // 'main' failed at start-up: x".
  if (!description.empty()) {
    text += ": ";
    text += description;
  }
  text += '\n';
  return text;
}

void fatal_report(std::string_view message, std::string_view description) {
  const std::string text = fatal_report_text(current_thread_name(), message, description);
  write_to_stderr(text);
  // The report is the abort's one line: no crash line after it.
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

}  // namespace marzelis

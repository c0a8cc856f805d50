#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace marzelis {

// How a program run with a time limit ended.
struct RunEnd {
  enum class Kind { exited, signalled, timed_out, not_started };
  Kind kind = Kind::exited;
  int code = 0;            // the exit status, or the signal that ended it
  std::string error_text;  // what it wrote on standard error, or why it did not start
};

// Runs `argv` with no input and its standard output discarded until it ends;
// when it has not ended after `limit`, it is killed. Only the first 4 KiB of
// its standard error are kept. Safe to call from any thread.
RunEnd run_with_limit(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

}  // namespace marzelis

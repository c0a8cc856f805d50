/*
 * Runs the probe on a thread of its own and turns its result into a stored yes or no. A line from
 * the probe, a thread that could not start and an exception all take the same path: one line to
 * the sink, then a false verdict that later calls return at once.
 */
#include "core/sandbox_verdict.h"

#include <exception>
#include <system_error>
#include <utility>

#include "core/sandbox_probe.h"

namespace marzelis {

SandboxVerdict::SandboxVerdict() : SandboxVerdict([] { return sandbox_refusal(this_system()); }) {}

SandboxVerdict::SandboxVerdict(SandboxProbe probe) : probe_(std::move(probe)) {}

void SandboxVerdict::start() {
  if (confined_ || refusal_.valid() || not_started_) return;
  try {
    refusal_ = std::async(std::launch::async, probe_);
  } catch (const std::system_error& error) {
    not_started_ = unconfined_line("its check could not start a thread: " + error.code().message());
  }
}

bool SandboxVerdict::confined(const LineSink& sink) {
  if (!confined_) {
    start();
    std::optional<std::string> line = std::move(not_started_);
    if (!line) {
      try {
        // get() empties the future, so valid() no longer holds start() back afterwards; from then
        // on confined_ does.
        line = refusal_.get();
      } catch (const std::exception& error) {
        line = unconfined_line("its check failed: " + escape_controls(error.what()));
      } catch (...) {
        line = unconfined_line("its check failed");
      }
    }
    if (line) sink(*line);
    confined_ = !line;
  }
  return *confined_;
}

}  // namespace marzelis

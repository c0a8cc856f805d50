#pragma once

#include <functional>
#include <future>
#include <optional>
#include <string>

#include "core/line_sink.h"

namespace marzelis {

// The check a verdict rests on: nothing when the page's web processes can
// run under bwrap, otherwise the line for standard error that says why not.
using SandboxProbe = std::function<std::optional<std::string>()>;

// Whether the page's web processes can run under bwrap on this system, worked
// out once. start() sets the probe going on a thread of its own, so that it
// runs while the caller goes on; the first confined() waits for it (starting
// it first if need be) and, when they cannot, writes the one line that says
// so and why to the sink it is given. No thread to be had, or a probe that
// throws, is a verdict too: unconfined, with the line saying which.
class SandboxVerdict {
 public:
  // The probe of the system the program runs on.
  SandboxVerdict();
  explicit SandboxVerdict(SandboxProbe probe);
  SandboxVerdict(const SandboxVerdict&) = delete;
  SandboxVerdict& operator=(const SandboxVerdict&) = delete;

  void start();
  bool confined(const LineSink& sink);

 private:
  SandboxProbe probe_;
  std::future<std::optional<std::string>> refusal_;
  std::optional<std::string> not_started_;  // the line, when no thread could be made
  std::optional<bool> confined_;
};

}  // namespace marzelis

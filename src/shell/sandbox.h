#pragma once

#include <future>
#include <optional>
#include <string>

namespace marzelis::shell {

// Whether the page's web processes can run under bwrap on this system, worked
// out once. start() sets the probe going on a thread of its own, so that it
// runs while the caller goes on; the first confined() waits for it (starting
// it first if need be) and, when they cannot, writes the one line on standard
// error that says so and why.
class SandboxVerdict {
 public:
  SandboxVerdict() = default;
  SandboxVerdict(const SandboxVerdict&) = delete;
  SandboxVerdict& operator=(const SandboxVerdict&) = delete;

  void start();
  bool confined();

 private:
  std::future<std::optional<std::string>> refusal_;
  std::optional<bool> confined_;
};

}  // namespace marzelis::shell

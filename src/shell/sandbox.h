#pragma once

#include <future>
#include <optional>
#include <string>

namespace marzelis::shell {

// Whether the page's web processes can run under bwrap on this system, worked
// out once. The probe starts on a thread of its own when this is made, so it
// runs while the caller goes on; the first confined() waits for it and, when
// they cannot, writes the one line on standard error that says so and why.
class SandboxVerdict {
 public:
  SandboxVerdict();
  SandboxVerdict(const SandboxVerdict&) = delete;
  SandboxVerdict& operator=(const SandboxVerdict&) = delete;

  bool confined();

 private:
  std::future<std::optional<std::string>> refusal_;
  std::optional<bool> confined_;
};

}  // namespace marzelis::shell

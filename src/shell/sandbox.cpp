#include "shell/sandbox.h"

#include "core/line_sink.h"
#include "core/sandbox_probe.h"

namespace marzelis::shell {

void SandboxVerdict::start() {
  if (confined_ || refusal_.valid()) return;
  refusal_ = std::async(std::launch::async, [] { return sandbox_refusal(this_system()); });
}

bool SandboxVerdict::confined() {
  if (!confined_) {
    start();
    const std::optional<std::string> line = refusal_.get();
    if (line) write_to_stderr(*line);
    confined_ = !line;
  }
  return *confined_;
}

}  // namespace marzelis::shell

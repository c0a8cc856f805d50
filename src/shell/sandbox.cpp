#include "shell/sandbox.h"

#include <future>
#include <optional>
#include <string>

#include "core/asset_lookup.h"
#include "core/sandbox_probe.h"

namespace marzelis::shell {

GObjectPtr<WebKitWebContext> new_confined_web_context() {
  // The trial run of the sandbox takes about as long as the engine's set-up of
  // a context, so it runs on a thread of its own meanwhile.
  static std::shared_future<std::optional<std::string>> refusal =
      std::async(std::launch::async, [] { return sandbox_refusal(this_system()); }).share();
  // Website data (the HTTP cache, HSTS, storage and its salts) stays in
  // memory: nothing of a run is kept for the next, and no start has to write
  // to the user's home, which may be full or read-only.
  auto context = adopt(webkit_web_context_new_ephemeral());
  static const bool confined = [] {
    const std::optional<std::string>& line = refusal.get();
    if (line) write_to_stderr(*line);
    return !line;
  }();
  webkit_web_context_set_sandbox_enabled(context.get(), confined ? TRUE : FALSE);
  return context;
}

}  // namespace marzelis::shell

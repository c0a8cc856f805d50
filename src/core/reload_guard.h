#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace marzelis {

// How the page's web process ended, as the web view reports it.
enum class WebProcessEnd { crashed, exceeded_memory_limit, terminated };

// Decides, each time the page's web process dies, whether the page is loaded
// again. A page that kills its process at every load would otherwise reload
// for ever: the kLimit-th death within kWindow is refused.
class ReloadGuard {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kLimit = 3;
  static constexpr Clock::duration kWindow = std::chrono::minutes(1);

  // Counts a death at `now` (never earlier than the last one counted); true
  // when the page is to be loaded again.
  bool reload_after_death(Clock::time_point now);

 private:
  std::vector<Clock::time_point> recent_;  // the deaths still inside the window
};

// The line written when the guard refuses: why the process ended, and that
// the page stays as it is.
std::string reload_refused_line(WebProcessEnd end);

}  // namespace marzelis

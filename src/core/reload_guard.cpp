/*
 * Limits page reloads with a sliding window of death times, and words the refusal.
 */
#include "core/reload_guard.h"

#include <iterator>
#include <string_view>

namespace marzelis {

bool ReloadGuard::reload_after_death(Clock::time_point now) {
  // A death exactly kWindow old no longer counts.
  std::erase_if(recent_, [&](Clock::time_point death) { return now - death >= kWindow; });
  recent_.push_back(now);
  // The new death is included: deaths at 0, 20 and 40 seconds give sizes 1, 2 and 3, and the third
  // is refused.
  return std::ssize(recent_) < kLimit;
}

std::string reload_refused_line(WebProcessEnd end) {
  std::string_view how;
  switch (end) {
    case WebProcessEnd::crashed:
      how = "crashed";
      break;
    case WebProcessEnd::exceeded_memory_limit:
      how = "exceeded its memory limit";
      break;
    case WebProcessEnd::terminated:
      how = "was terminated";
      break;
  }
  return "The page's web process " + std::string(how) + "; it ended " +
         std::to_string(ReloadGuard::kLimit) +
         " times within a minute, so the page is not loaded again\n";
}

}  // namespace marzelis

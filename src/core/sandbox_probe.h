#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/process_run.h"

namespace marzelis {

// The two programs the engine starts its confined web process with. When
// either of them fails to start, the engine ends the whole program, so the
// shell asks the system first.
inline constexpr std::string_view kBwrap = "/usr/bin/bwrap";
inline constexpr std::string_view kDbusProxy = "/usr/bin/xdg-dbus-proxy";

// How long the trial run of the sandbox may take before the shell gives up on
// it: the page does not start loading before it has ended.
inline constexpr std::chrono::milliseconds kTrialLimit{2000};

// The trial: bwrap making what the engine asks of it for a web process (new
// UTS, IPC, PID, network and mount namespaces, with /proc and /dev mounted
// inside; a user namespace too when bwrap is not privileged) and starting the
// D-Bus proxy in there, as the engine does.
std::vector<std::string> sandbox_trial_command();

// What the decision rests on: whether a path is an executable file, and the
// run of a command (the trial) with its time limit.
struct SandboxSystem {
  std::function<bool(std::string_view path)> executable;
  std::function<RunEnd(const std::vector<std::string>& argv)> run;
};

// The system the program runs on.
SandboxSystem this_system();

// Nothing when the web process can be confined. Otherwise the one line for
// standard error that says it runs unconfined and why: a program missing, or
// the trial run failing (with the first line bwrap wrote), killed or too slow.
// The trial runs only when both programs are there.
std::optional<std::string> sandbox_refusal(const SandboxSystem& system);

}  // namespace marzelis

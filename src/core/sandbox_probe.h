#pragma once

#include <chrono>
#include <cstddef>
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

// How many bytes the folder of the engine's launch files must take: a few
// file-system blocks, for the folders and the information file bwrap writes
// for each confined process, with room to spare.
inline constexpr std::size_t kLaunchFolderWriteBytes = 64 * 1024;

// The trial: bwrap making what the engine asks of it for a web process (new
// UTS, IPC, PID, network and mount namespaces, with /proc and /dev mounted
// inside; a user namespace too when bwrap is not privileged) and starting the
// D-Bus proxy in there, as the engine does. It binds every source the engine
// binds without a fallback: /etc and the parts of /sys it hands on, and the
// folder of the session bus's socket when there is one.
std::vector<std::string> sandbox_trial_command(const std::optional<std::string>& bus_folder);

// The folder of the socket that a D-Bus address names with "unix:path=", read
// as the engine reads it; nothing for other addresses.
std::optional<std::string> bus_socket_folder(std::string_view address);

// Writes kLaunchFolderWriteBytes bytes to a new file in `folder` (removed
// again before it is written, so nothing stays) and closes it: nothing when
// that worked, as it does where the engine can write its launch files,
// otherwise why not.
std::optional<std::string> launch_folder_write_error(const std::string& folder);

// What the decision rests on: whether a path is an executable file; the
// folder the engine writes its launch files in (the information file bwrap
// writes for each confined process, the D-Bus proxy's sockets), and whether
// kLaunchFolderWriteBytes bytes can be written there (nothing when they can,
// otherwise why not); the folder of the session bus's socket, which the
// engine binds into the proxy's sandbox; and the run of a command (the trial)
// with its time limit.
struct SandboxSystem {
  std::function<bool(std::string_view path)> executable;
  std::string launch_folder;
  std::function<std::optional<std::string>(const std::string& folder)> write_error;
  std::optional<std::string> bus_folder;
  std::function<RunEnd(const std::vector<std::string>& argv)> run;
};

// The system the program runs on.
SandboxSystem this_system();

// The line for standard error that says the page's web process runs
// unconfined, and why.
std::string unconfined_line(std::string_view why);

// Nothing when the web process can be confined. Otherwise the one line for
// standard error that says it runs unconfined and why: a program missing, the
// launch folder that cannot take the engine's files, or the trial run failing
// (with the first line bwrap wrote), killed or too slow. Where the engine
// itself would fail on any of them, it ends the whole program. The trial runs
// only when the programs are there and the folder takes the files.
std::optional<std::string> sandbox_refusal(const SandboxSystem& system);

}  // namespace marzelis

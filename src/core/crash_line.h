#pragma once

#include <string>
#include <string_view>

namespace marzelis {

// The line a crash by `signal` leaves on standard error: the program, its
// version and the signal. Empty for a signal that is not a crash's.
std::string crash_line_text(std::string_view program, std::string_view version, int signal);

// From here on, a fault (SIGSEGV, SIGBUS, SIGILL, SIGFPE) or an abort
// (SIGABRT) of the process writes its crash line to standard error, then ends
// the process by the same signal, as it would have ended without the line.
// Installed before the toolkit and the engine start: the engine's JavaScript
// runtime puts fault handlers of its own in front and hands on the faults that
// are not its own, which then reach this one.
void install_crash_line(std::string_view program, std::string_view version);

}  // namespace marzelis

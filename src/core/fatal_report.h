#pragma once

#include <string>
#include <string_view>

namespace marzelis {

// The report's text: the failing thread, what failed, and why.
std::string fatal_report_text(std::string_view thread, std::string_view message,
                              std::string_view description);

// Writes the report for the calling thread to standard error, then aborts.
[[noreturn]] void fatal_report(std::string_view message, std::string_view description);

}  // namespace marzelis

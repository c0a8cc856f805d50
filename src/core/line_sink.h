#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace marzelis {

// Where the program's lines for standard error go (the asset fallback, the
// unconfined web process, the refused reload): standard error in the
// program, a buffer in tests. A line ends with its own newline.
using LineSink = std::function<void(std::string_view line)>;
// Writes the line to standard error at once: the sink of the program, and
// the fatal report's way out.
void write_to_stderr(std::string_view line);

// The text with each control character written as \xHH, so that a line that
// quotes it stays one line.
std::string escape_controls(std::string_view text);

}  // namespace marzelis

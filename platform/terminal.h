// The terminal of an interactive tool: standard error for messages and prompts, and a line
// typed without being shown (a password).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Writes the text to standard error at once: through the wide console functions when standard
// error is a Windows console, else as UTF-8. Write errors are ignored.
void WriteErrorText(std::u16string_view text);

// Writes the prompt to standard error and reads one line from standard input, without its line
// end (LF or CR LF). When standard input is a terminal, what is typed is not shown (echo is off
// while the line is read and restored afterwards); otherwise the line is read as it comes, so a
// script can pipe it in. Input is UTF-8 (the console's own wide input on Windows). Nothing is
// read beyond the line's end. The prompt's line is always ended on standard error (by the
// terminal's echo of the typed line end, else by a written one). Empty optional when the input ends before any line end is read or
// cannot be read.
std::optional<std::u16string> ReadHiddenLine(std::u16string_view prompt);

}  // namespace platform

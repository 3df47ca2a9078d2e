// The one writer of standard output.
//
// Two ways in: text written by the programs, where every LF leaves as CR LF (as Windows text
// mode writes it, on every platform) and no zero byte leaves, and raw bytes, which leave
// unchanged (only pageserve's copy of a page file's own bytes). Each call leaves at once;
// nothing is held back across calls.
#pragma once

#include <string_view>

#include "toolkit/format.h"
#include "platform/unicode.h"

namespace toolkit {

// Writes 8-bit text with every LF as CR LF and every zero byte left out, in one write.
void WriteText(std::string_view bytes);

// Writes the bytes unchanged.
void WriteRaw(std::string_view bytes);

// Formats a wide text, converts the whole result to UTF-8 and writes it as text.
template <class... Args>
void PrintUtf8(std::u16string_view format, const Args&... args) {
  WriteText(platform::Utf16ToUtf8(Format(format, args...)));
}

// Formats an 8-bit text and writes it as text (sitefind: bytes pass unchanged).
template <class... Args>
void PrintBytes(std::string_view format, const Args&... args) {
  WriteText(Format(format, args...));
}

}  // namespace toolkit

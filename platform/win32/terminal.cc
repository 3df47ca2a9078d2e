// Messages on standard error and a password typed at the console without echo, through the
// wide console functions.
#include "platform/terminal.h"

#include <string>

#include "platform/unicode.h"
#include "platform/win32/native_path.h"

namespace platform {
namespace {

// GetConsoleMode succeeds only on a console handle, so a failure here means a redirected file or
// pipe, or no usable handle.
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != 0;
}

void Wipe(std::wstring& text) {
  // Volatile keeps these stores from being dropped as dead; they must run before clear(), which
  // sets the size bounding the loop to 0.
  volatile wchar_t* p = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) p[i] = 0;
  text.clear();
}

}  // namespace

void WriteErrorText(std::u16string_view text) {
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  // WriteConsoleW works only on a console; redirected output gets UTF-8 bytes instead.
  if (IsConsole(error)) {
    const std::wstring wide = win32::ToNative(text);
    ::WriteConsoleW(error, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  const std::string bytes = Utf16ToUtf8(text);
  ::WriteFile(error, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// Yields nullopt when input ends or a read fails before a line feed, even after some characters; a
// bare line end yields an empty string.
std::optional<std::u16string> ReadHiddenLine(std::u16string_view prompt) {
  WriteErrorText(prompt);
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  const bool console = ::GetConsoleMode(input, &mode) != 0;
  std::wstring line;
  bool ended = false;
  if (console) {
    ::SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    wchar_t c = 0;
    DWORD got = 0;
    while (::ReadConsoleW(input, &c, 1, &got, nullptr) && got == 1) {
      if (c == L'\n') {
        ended = true;
        break;
      }
      line.push_back(c);
    }
    ::SetConsoleMode(input, mode);
    WriteErrorText(u"\n");
  } else {
    std::string bytes;
    char c = 0;
    DWORD got = 0;
    // Reading single bytes leaves whatever follows the line feed for later reads.
    while (::ReadFile(input, &c, 1, &got, nullptr) && got == 1) {
      if (c == '\n') {
        ended = true;
        break;
      }
      bytes.push_back(c);
    }
    // Converted only once complete, since one character can span several UTF-8 bytes.
    line = win32::ToNative(Utf8ToUtf16(bytes));
    volatile char* p = bytes.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) p[i] = 0;
    WriteErrorText(u"\n");  // no typed line end is shown: the next line starts on its own
  }
  // A CRLF ending leaves its carriage return behind: "ab\r\n" arrives here as "ab\r" and becomes
  // "ab".
  if (!line.empty() && line.back() == L'\r') line.pop_back();
  std::optional<std::u16string> text;
  if (ended) text = win32::FromNative(line);
  Wipe(line);
  return text;
}

}  // namespace platform

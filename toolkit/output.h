// The one writer of standard output.
//
// Two ways in: text written by the programs, where every LF leaves as CR LF (as Windows text
// mode writes it, on every platform) and no zero byte leaves, and raw bytes, which leave
// unchanged (only pageserve's copy of a page file's own bytes). Each call leaves at once, or,
// through a GatheredOutput, together with the rest of its step before the step waits.
#pragma once

#include <string>
#include <string_view>

#include "platform/unicode.h"
#include "toolkit/format.h"

namespace toolkit {

// Writes 8-bit text with every LF as CR LF and every zero byte left out, in one write.
void WriteText(std::string_view bytes);

// Appends the text to `out` in the form in which text leaves: every LF as CR LF, every zero
// byte left out.
void AppendAsText(std::string& out, std::string_view text);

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

// The output of one step within which nothing waits, gathered so that it leaves in one write:
// text (as WriteText writes it) and raw bytes, in the order given. The step calls Flush before
// it waits (before a file is read), so what it wrote has left by then, as with a write per
// call; whatever is left goes when the object does. A gathering that grows past a chunk leaves
// at once, so it never holds much more than a chunk.
class GatheredOutput {
 public:
  GatheredOutput() = default;
  GatheredOutput(const GatheredOutput&) = delete;
  GatheredOutput& operator=(const GatheredOutput&) = delete;
  ~GatheredOutput();

  void Text(std::string_view bytes);
  void Raw(std::string_view bytes);
  // Text that `make(std::string& gathered)` appends to what is gathered already in the form in
  // which text leaves (every line end a CR LF, no zero byte): a long text made in that form, an
  // option list's entries, needs neither a second pass nor a copy of its own.
  template <class Make>
  void TextInLeavingForm(Make&& make) {
    make(pending_);
    FlushWhenFull();
  }
  template <class... Args>
  void PrintUtf8(std::u16string_view format, const Args&... args) {
    Text(platform::Utf16ToUtf8(Format(format, args...)));
  }
  template <class... Args>
  void PrintBytes(std::string_view format, const Args&... args) {
    Text(Format(format, args...));
  }
  // Writes what is gathered, if anything.
  void Flush();
  // Writes what is gathered as the response's last bytes (Console::WriteLastOutput): at the end
  // of a page, after which the program only returns.
  void FlushLast();

 private:
  void FlushWhenFull();

  std::string pending_;
};

}  // namespace toolkit

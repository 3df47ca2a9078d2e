// Messages on standard error and a password typed at the terminal without echo (termios).
#include "platform/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/posix/file_descriptor.h"
#include "platform/unicode.h"

namespace platform {
namespace {

// Echo off on standard input while the object lives, when standard input is a terminal; the
// line end typed is still shown, so the next message starts on its own line.
class EchoOff {
 public:
  EchoOff() {
    if (::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
  }
  ~EchoOff() {
    if (active_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  }
  // True when standard input is a terminal whose echo this object turned off.
  bool active() const { return active_; }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

// Overwrites the bytes before their memory goes.
void WipeBytes(std::string& bytes) {
  volatile char* p = bytes.data();
  for (std::size_t i = 0; i < bytes.size(); ++i) p[i] = 0;
  bytes.clear();
}

}  // namespace

void WriteErrorText(std::u16string_view text) { posix::WriteAll(STDERR_FILENO, Utf16ToUtf8(text)); }

std::optional<std::u16string> ReadHiddenLine(std::u16string_view prompt) {
  WriteErrorText(prompt);
  const EchoOff echoOff;
  // A terminal shows the typed line end; piped input shows none, so one is written instead and
  // the next prompt or message starts on its own line.
  struct LineEnd {
    bool shown;
    ~LineEnd() {
      if (!shown) WriteErrorText(u"\n");
    }
  } lineEnd{echoOff.active()};
  std::string line;
  for (;;) {
    char c = 0;
    const ssize_t got = ::read(STDIN_FILENO, &c, 1);  // one byte: nothing beyond the line
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      WipeBytes(line);
      return std::nullopt;
    }
    if (c == '\n') break;
    line.push_back(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::optional<std::u16string> text = Utf8ToUtf16(line);
  WipeBytes(line);
  return text;
}

}  // namespace platform

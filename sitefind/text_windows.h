// A page's text read through one buffer of fixed size, window by window, so that memory does not
// grow with the page. Each window begins with the last bytes of the window before (the overlap),
// so a text no longer than the overlap + 1 bytes that lies across two reads is still whole in
// one window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace sitefind {

class TextWindows {
 public:
  // Bytes read into a window beyond the overlap, at most. Most pages fit in one read, and the
  // window is still in the processor's cache when it is scanned after the system copied the
  // bytes in (twice this size came out 15 % slower over a large site).
  static constexpr std::size_t kReadSize = 64 * 1024;

  // `overlap` is one less than the longest text that must be found whole.
  explicit TextWindows(std::size_t overlap);

  // Starts on the page opened for reading; false when it could not be opened.
  bool Open(std::optional<platform::FileReader> file);

  // The next window of the page's text (its bytes up to the first zero byte), or empty optional
  // once the text has ended. The first window of a page is returned even when it is empty.
  std::optional<std::string_view> Next();

  // Where the last window starts in the text.
  std::uint64_t offset() const { return offset_; }
  // True when the last window ends the text; with offset() == 0 it holds the whole text.
  bool ended() const { return ended_; }

 private:
  const std::size_t overlap_;
  // Never zero-filled: only the bytes read are looked at.
  std::unique_ptr<char[]> buffer_;
  std::optional<platform::FileReader> file_;
  std::size_t length_ = 0;  // bytes of the last window
  std::uint64_t offset_ = 0;
  bool started_ = false;
  bool ended_ = true;
};

}  // namespace sitefind

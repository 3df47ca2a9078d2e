/*
 * Reads a page piece by piece into one reused buffer. Open resets the state; each Next moves the
 * tail of the last window to the front, reads more behind it and returns a view that holds only
 * until the following call.
 */
#include "sitefind/text_windows.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

namespace sitefind {

TextWindows::TextWindows(std::size_t overlap)
    : overlap_(overlap), buffer_(std::make_unique_for_overwrite<char[]>(overlap + kReadSize)) {}

bool TextWindows::Open(std::optional<platform::FileReader> file) {
  file_ = std::move(file);
  length_ = 0;
  offset_ = 0;
  started_ = false;
  ended_ = !file_;
  return file_.has_value();
}

std::optional<std::string_view> TextWindows::Next() {
  if (ended_ && started_) return std::nullopt;
  if (!file_) return std::nullopt;
  // Keep the overlap of the window before in front of the new bytes.
  const std::size_t kept = started_ ? std::min(overlap_, length_) : 0;
  if (kept != 0) std::memmove(buffer_.get(), buffer_.get() + length_ - kept, kept);
  offset_ += length_ - kept;

  const std::size_t capacity = overlap_ + kReadSize;
  std::size_t filled = kept;
  bool fileEnded = false;
  while (filled < capacity) {
    const std::size_t got = file_->Read(std::span<char>(buffer_.get() + filled, capacity - filled));
    if (got == 0) {
      fileEnded = true;
      break;
    }
    filled += got;
  }
  const bool first = !started_;
  started_ = true;
  // When the last window was filled exactly as the file ended, this read brings nothing new, and
  // the kept bytes alone were already handed out.
  if (filled == kept && !first) {
    ended_ = true;
    return std::nullopt;
  }
  // Nothing after the first zero byte is part of the text.
  if (const void* zero = std::memchr(buffer_.get() + kept, 0, filled - kept)) {
    // The kept bytes need no search: a zero there would have ended the text one window earlier.
    filled = static_cast<std::size_t>(static_cast<const char*>(zero) - buffer_.get());
    fileEnded = true;
  }
  length_ = filled;
  ended_ = fileEnded;
  if (ended_) file_.reset();
  return std::string_view(buffer_.get(), length_);
}

}  // namespace sitefind

#include "sitefind/text_finder.h"

#include <cstring>

namespace sitefind {

TextFinder::TextFinder(std::string_view needle) : needle_(needle) {
  const std::size_t length = needle_.size();
  shift_.fill(length == 0 ? 1 : length);
  for (std::size_t i = 0; i + 1 < length; ++i) {
    shift_[static_cast<unsigned char>(needle_[i])] = length - 1 - i;
  }
}

std::size_t TextFinder::Find(std::string_view text) const {
  const std::size_t length = needle_.size();
  if (length == 0) return 0;
  if (length > text.size()) return npos;
  if (length == 1) {
    const void* at = std::memchr(text.data(), needle_[0], text.size());
    return at == nullptr ? npos
                         : static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
  }
  // Horspool: compare the window's last byte first, then shift by the table.
  const char last = needle_[length - 1];
  const std::size_t lastStart = text.size() - length;
  for (std::size_t at = 0; at <= lastStart;) {
    const char tail = text[at + length - 1];
    if (tail == last && std::memcmp(text.data() + at, needle_.data(), length - 1) == 0) return at;
    at += shift_[static_cast<unsigned char>(tail)];
  }
  return npos;
}

}  // namespace sitefind

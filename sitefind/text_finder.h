// A fixed text prepared once and then found fast, in any letter case the folding knows, in many
// page texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sitefind {

class TextFinder {
 public:
  // The needle is folded here, so "cat" and "CAT" find the same places.
  explicit TextFinder(std::string_view needle);

  // The position of the first place where the folded text holds the needle, or npos. The text
  // itself need not be folded: a page's bytes are searched as read. An empty needle is found
  // at 0.
  std::size_t Find(std::string_view text) const;
  bool IsIn(std::string_view text) const { return Find(text) != npos; }

  // The folded needle.
  const std::string& needle() const { return needle_; }

  static constexpr std::size_t npos = std::string_view::npos;

  // One byte of the needle as the scan tests it: a text byte b folds to the needle's byte at
  // `offset` exactly when (b | mask) == value.
  struct Probe {
    std::size_t offset = 0;
    unsigned char mask = 0;
    unsigned char value = 0;
  };

 private:
  std::string needle_;
  // The two needle bytes least common in page text; the scan looks for both at once and compares
  // the whole needle only where both fit.
  Probe rare_;
  Probe other_;
};

}  // namespace sitefind

// A fixed text prepared once and then found fast in many page texts.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace sitefind {

class TextFinder {
 public:
  explicit TextFinder(std::string_view needle);

  // The position of the first occurrence of the needle in `text`, or npos. An empty needle is
  // found at 0.
  std::size_t Find(std::string_view text) const;
  bool IsIn(std::string_view text) const { return Find(text) != npos; }

  const std::string& needle() const { return needle_; }

  static constexpr std::size_t npos = std::string_view::npos;

 private:
  std::string needle_;
  // How far the window may move when its last byte is the index (Horspool's shift table).
  std::array<std::size_t, 256> shift_{};
};

}  // namespace sitefind

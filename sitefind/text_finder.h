// A fixed text prepared once and then found fast, in any letter case the folding knows, in many
// page texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sitefind/block_scan.h"

namespace sitefind {

class TextFinder {
 public:
  // The needle is folded here, so "cat" and "CAT" find the same places.
  explicit TextFinder(std::string_view needle);

  // Where a search ended, and how many text bytes it compared with needle bytes on the way.
  // The comparisons stay within a small multiple of the text's length, whatever the needle
  // and the text: a text that defeats the fast scan (long runs of the needle's own bytes) is
  // searched on by a scan that never looks back.
  struct Search {
    std::size_t at;
    std::size_t comparisons;
  };

  // The position of the first place where the folded text holds the needle, or npos. The text
  // itself need not be folded: a page's bytes are searched as read. An empty needle is found
  // at 0.
  std::size_t Find(std::string_view text) const { return Scan(text).at; }
  Search Scan(std::string_view text) const;
  bool IsIn(std::string_view text) const { return Find(text) != npos; }

  // The folded needle.
  const std::string& needle() const { return needle_; }

  static constexpr std::size_t npos = std::string_view::npos;

 private:
  // The scan that never looks back, from `start` on (every earlier start is known to fail);
  // `comparisons` is what the search compared before.
  Search ScanOnwards(std::string_view text, std::size_t start, std::size_t comparisons) const;

  std::string needle_;
  // For each prefix of the needle, the length of its longest proper border (a shorter prefix
  // that is also its suffix): where the scan that never looks back resumes after a mismatch.
  std::vector<std::uint32_t> border_;
  // The two needle bytes least common in page text; the scan looks for both at once and compares
  // the whole needle only where both fit.
  block_scan::Probe rare_;
  block_scan::Probe other_;
};

}  // namespace sitefind

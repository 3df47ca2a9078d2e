#include "sitefind/text_finder.h"

#include <array>
#include <bit>

#include "sitefind/block_scan.h"
#include "sitefind/fold.h"

namespace sitefind {
namespace {

// How common a byte is in page text, both letter cases together (higher is more common): markup,
// blanks and the frequent letters of Latin-script languages rank high, so the scan keys on
// letters such as Q, X or J and on bytes outside ASCII where the needle has them.
constexpr std::array<unsigned char, 256> MakeByteRanks() {
  std::array<unsigned char, 256> ranks{};
  for (unsigned i = 0; i < 256; ++i) ranks[i] = i < 0x20 ? 10 : (i < 0x80 ? 100 : 60);
  const char* byFrequency = "ETAOINSRHLDCUMFPGWYBVKXJQZ";  // most common first
  for (unsigned i = 0; byFrequency[i] != '\0'; ++i) {
    const auto rank = static_cast<unsigned char>(250 - 8 * i);
    const auto capital = static_cast<unsigned char>(byFrequency[i]);
    ranks[capital] = rank;
    ranks[capital | 0x20u] = rank;
  }
  for (const char c : std::string_view(" \n\r\t<>/\"=.,;"))
    ranks[static_cast<unsigned char>(c)] = 252;
  for (unsigned c = '0'; c <= '9'; ++c) ranks[c] = 140;
  return ranks;
}

constexpr std::array<unsigned char, 256> kByteRanks = MakeByteRanks();

block_scan::Probe ProbeAt(const std::string& needle, std::size_t offset) {
  const auto capital = static_cast<unsigned char>(needle[offset]);
  const auto small = static_cast<unsigned char>(capital | 0x20u);
  // The folding moves small letters down by 0x20 and nothing else, so a folded byte is reached
  // from itself and at most from the byte 0x20 above it.
  if (small != capital && FoldByte(small) == capital) return {offset, 0x20, small};
  return {offset, 0, capital};
}

bool Fits(unsigned char byte, const block_scan::Probe& probe) {
  return (byte | probe.mask) == probe.value;
}

// The folded needle at `at`; counts the bytes compared.
bool NeedleAt(const char* at, const std::string& needle, std::size_t& comparisons) {
  for (std::size_t i = 0; i < needle.size(); ++i) {
    ++comparisons;
    if (FoldByte(static_cast<unsigned char>(at[i])) != static_cast<unsigned char>(needle[i])) {
      return false;
    }
  }
  return true;
}

// The fast scan compares the whole needle wherever its two probes fit. On a text made of the
// needle's own bytes they fit nearly everywhere, so once it has compared more than this many
// bytes for each text byte passed (plus a start-up allowance), the search goes on with the scan
// that never looks back.
constexpr std::size_t kComparisonsPerByte = 2;
constexpr std::size_t kComparisonsAllowance = 256;

}  // namespace

TextFinder::TextFinder(std::string_view needle) : needle_(needle) {
  for (char& c : needle_) c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
  if (needle_.empty()) return;
  // The rarest byte, and the rarest at another place (the same place for a one-byte needle).
  std::size_t rarest = 0;
  for (std::size_t i = 1; i < needle_.size(); ++i) {
    if (kByteRanks[static_cast<unsigned char>(needle_[i])] <
        kByteRanks[static_cast<unsigned char>(needle_[rarest])]) {
      rarest = i;
    }
  }
  std::size_t next = rarest == 0 ? needle_.size() - 1 : 0;
  for (std::size_t i = 0; i < needle_.size(); ++i) {
    if (i != rarest && kByteRanks[static_cast<unsigned char>(needle_[i])] <
                           kByteRanks[static_cast<unsigned char>(needle_[next])]) {
      next = i;
    }
  }
  rare_ = ProbeAt(needle_, rarest);
  other_ = ProbeAt(needle_, next);

  border_.assign(needle_.size(), 0);
  std::uint32_t border = 0;
  for (std::size_t i = 1; i < needle_.size(); ++i) {
    while (border > 0 && needle_[i] != needle_[border]) border = border_[border - 1];
    if (needle_[i] == needle_[border]) ++border;
    border_[i] = border;
  }
}

TextFinder::Search TextFinder::ScanOnwards(std::string_view text, std::size_t start,
                                           std::size_t comparisons) const {
  // Knuth, Morris and Pratt: each text byte is passed once, and each mismatch moves the needle
  // on by at least one place, so at most two comparisons fall on each text byte.
  Search search{npos, comparisons};
  const std::size_t length = needle_.size();
  std::size_t matched = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    const auto byte = static_cast<char>(FoldByte(static_cast<unsigned char>(text[i])));
    ++search.comparisons;
    while (matched > 0 && needle_[matched] != byte) {
      matched = border_[matched - 1];
      ++search.comparisons;
    }
    if (needle_[matched] == byte) ++matched;
    if (matched == length) {
      search.at = i + 1 - length;
      return search;
    }
  }
  return search;
}

TextFinder::Search TextFinder::Scan(std::string_view text) const {
  const std::size_t length = needle_.size();
  if (length == 0) return {0, 0};
  if (length > text.size()) return {npos, 0};
  std::size_t comparisons = 0;
  const auto overBudget = [&comparisons](std::size_t passed) {
    return comparisons > kComparisonsPerByte * passed + kComparisonsAllowance;
  };
  const char* data = text.data();
  // Every start from 0 to `starts` - 1 leaves room for the whole needle.
  const std::size_t starts = text.size() - length + 1;
  std::size_t at = 0;
  // A block of starts at a time, as wide as the processor's vector scan: where both probes
  // fit, the whole needle is compared.
  if (const block_scan::Scanner* scanner = block_scan::FastestScanner()) {
    while (at + scanner->width <= starts) {
      const block_scan::Block block = scanner->next(data, at, starts, rare_, other_);
      at = block.at;
      if (block.candidates == 0) break;
      for (std::uint64_t candidates = block.candidates; candidates != 0;
           candidates &= candidates - 1) {
        const std::size_t start = at + static_cast<std::size_t>(std::countr_zero(candidates));
        if (NeedleAt(data + start, needle_, comparisons)) return {start, comparisons};
        if (overBudget(start)) return ScanOnwards(text, start + 1, comparisons);
      }
      at += scanner->width;
    }
  }
  for (; at < starts; ++at) {
    if (Fits(static_cast<unsigned char>(data[at + rare_.offset]), rare_) &&
        Fits(static_cast<unsigned char>(data[at + other_.offset]), other_)) {
      if (NeedleAt(data + at, needle_, comparisons)) return {at, comparisons};
      if (overBudget(at)) return ScanOnwards(text, at + 1, comparisons);
    }
  }
  return {npos, comparisons};
}

}  // namespace sitefind

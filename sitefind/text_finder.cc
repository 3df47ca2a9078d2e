#include "sitefind/text_finder.h"

#include <array>
#include <bit>

#include "sitefind/fold.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

TextFinder::Probe ProbeAt(const std::string& needle, std::size_t offset) {
  const auto capital = static_cast<unsigned char>(needle[offset]);
  const auto small = static_cast<unsigned char>(capital | 0x20u);
  // The folding moves small letters down by 0x20 and nothing else, so a folded byte is reached
  // from itself and at most from the byte 0x20 above it.
  if (small != capital && FoldByte(small) == capital) return {offset, 0x20, small};
  return {offset, 0, capital};
}

bool Fits(unsigned char byte, const TextFinder::Probe& probe) {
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
#if defined(__SSE2__)
  // Sixteen starts at a time: where both probes fit, the whole needle is compared.
  const __m128i rareMask = _mm_set1_epi8(static_cast<char>(rare_.mask));
  const __m128i rareValue = _mm_set1_epi8(static_cast<char>(rare_.value));
  const __m128i otherMask = _mm_set1_epi8(static_cast<char>(other_.mask));
  const __m128i otherValue = _mm_set1_epi8(static_cast<char>(other_.value));
  for (; at + 16 <= starts; at += 16) {
    const __m128i rare =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + rare_.offset));
    const __m128i other =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + other_.offset));
    const __m128i fits = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(rare, rareMask), rareValue),
                                       _mm_cmpeq_epi8(_mm_or_si128(other, otherMask), otherValue));
    auto candidates = static_cast<unsigned>(_mm_movemask_epi8(fits));
    while (candidates != 0) {
      const std::size_t start = at + static_cast<std::size_t>(std::countr_zero(candidates));
      if (NeedleAt(data + start, needle_, comparisons)) return {start, comparisons};
      if (overBudget(start)) return ScanOnwards(text, start + 1, comparisons);
      candidates &= candidates - 1;
    }
  }
#endif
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

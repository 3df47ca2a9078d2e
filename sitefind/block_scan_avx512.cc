// The 64-byte scan. Built with AVX-512 (byte and word instructions) enabled, and called only on
// processors that have them.
#include <immintrin.h>

#include "sitefind/block_scan.h"

namespace sitefind::block_scan {

// Tests 64 starts per round and stops at the first block with a fit. With `at` 0 and `starts` 150,
// it tests the blocks at 0 and 64, then returns {128, 0} if neither fits, since 128 + 64 passes
// 150.
Block NextBlockAvx512(const char* data, std::size_t at, std::size_t starts, const Probe& rare,
                      const Probe& other) {
  const __m512i rareMask = _mm512_set1_epi8(static_cast<char>(rare.mask));
  const __m512i rareValue = _mm512_set1_epi8(static_cast<char>(rare.value));
  const __m512i otherMask = _mm512_set1_epi8(static_cast<char>(other.mask));
  const __m512i otherValue = _mm512_set1_epi8(static_cast<char>(other.value));
  for (; at + 64 <= starts; at += 64) {
    const __m512i rareBytes = _mm512_loadu_si512(data + at + rare.offset);
    const __m512i otherBytes = _mm512_loadu_si512(data + at + other.offset);
    const __mmask64 rareFits =
        _mm512_cmpeq_epi8_mask(_mm512_or_si512(rareBytes, rareMask), rareValue);
    // The compare takes the first probe's mask, so a bit survives only where both probes fit; bit
    // i stands for start `at` + i.
    const __mmask64 candidates =
        _mm512_mask_cmpeq_epi8_mask(rareFits, _mm512_or_si512(otherBytes, otherMask), otherValue);
    if (candidates != 0) return {at, static_cast<std::uint64_t>(candidates)};
  }
  return {at, 0};
}

}  // namespace sitefind::block_scan

// The 32-byte scan. Built with AVX2 enabled, and called only on processors that have it.
//
// Keep its vectors few enough to stay in registers: the Windows cross compiler keeps the stack
// aligned to 16 bytes only, yet spills a 32-byte vector with an aligned move, which faults. The
// Windows object of this file holds no such spill today (objdump: no vmovdqa/vmovaps on the
// stack); check again after changing the loop.
#include <immintrin.h>

#include "sitefind/block_scan.h"

namespace sitefind::block_scan {

Block NextBlockAvx2(const char* data, std::size_t at, std::size_t starts, const Probe& rare,
                    const Probe& other) {
  const __m256i rareMask = _mm256_set1_epi8(static_cast<char>(rare.mask));
  const __m256i rareValue = _mm256_set1_epi8(static_cast<char>(rare.value));
  const __m256i otherMask = _mm256_set1_epi8(static_cast<char>(other.mask));
  const __m256i otherValue = _mm256_set1_epi8(static_cast<char>(other.value));
  for (; at + 32 <= starts; at += 32) {
    const __m256i rareBytes =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + rare.offset));
    const __m256i otherBytes =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + other.offset));
    const __m256i fits =
        _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(rareBytes, rareMask), rareValue),
                         _mm256_cmpeq_epi8(_mm256_or_si256(otherBytes, otherMask), otherValue));
    const auto candidates = static_cast<std::uint32_t>(_mm256_movemask_epi8(fits));
    if (candidates != 0) return {at, candidates};
  }
  return {at, 0};
}

}  // namespace sitefind::block_scan

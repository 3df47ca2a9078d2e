/*
 * Tests sixteen starts at once with SSE2 and finds out which scans the processor runs. The first
 * call for a scanner runs Detect, whose result stays in a function static, so later searches skip
 * the processor questions. Detect fills the list widest first, which is why FastestScanner can
 * take entry 0.
 */
#include "sitefind/block_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(SITEFIND_WIDE_SCANS)
#include <cpuid.h>
#endif

namespace sitefind::block_scan {

#if defined(__SSE2__)
// With `at` 0 and `starts` 40, the blocks at 0 and 16 are tested; 32 + 16 passes 40, so without a
// fit the result is {32, 0} and starts 32 to 39 are left to the caller.
Block NextBlockSse2(const char* data, std::size_t at, std::size_t starts, const Probe& rare,
                    const Probe& other) {
  const __m128i rareMask = _mm_set1_epi8(static_cast<char>(rare.mask));
  const __m128i rareValue = _mm_set1_epi8(static_cast<char>(rare.value));
  const __m128i otherMask = _mm_set1_epi8(static_cast<char>(other.mask));
  const __m128i otherValue = _mm_set1_epi8(static_cast<char>(other.value));
  for (; at + 16 <= starts; at += 16) {
    const __m128i rareBytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + rare.offset));
    const __m128i otherBytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + other.offset));
    // With mask 0x20 and value 0x61, the bytes 0x41 and 0x61 both become 0x61 and fit.
    const __m128i fits =
        _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(rareBytes, rareMask), rareValue),
                      _mm_cmpeq_epi8(_mm_or_si128(otherBytes, otherMask), otherValue));
    const auto candidates = static_cast<std::uint32_t>(_mm_movemask_epi8(fits));
    if (candidates != 0) return {at, candidates};
  }
  return {at, 0};
}
#endif

namespace {

#if defined(SITEFIND_WIDE_SCANS)
constexpr Scanner kAvx2{"avx2", 32, NextBlockAvx2};
#endif
#if defined(__SSE2__)
constexpr Scanner kSse2{"sse2", 16, NextBlockSse2};
#endif

#if defined(SITEFIND_WIDE_SCANS)
// Whether the processor has AVX2 and the system saves its registers across task switches.
// Asked with three questions only: each costs a trip to the hypervisor on a virtual machine,
// and a request to a small site is over in a few milliseconds.
bool HasAvx2() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid(0, eax, ebx, ecx, edx);
  if (eax < 7) return false;
  __cpuid(1, eax, ebx, ecx, edx);
  // This test must precede xgetbv, which is an invalid instruction unless the system has set
  // OSXSAVE.
  if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) return false;
  unsigned savedLow = 0, savedHigh = 0;
  __asm__("xgetbv" : "=a"(savedLow), "=d"(savedHigh) : "c"(0));
  if ((savedLow & 0x06u) != 0x06u) return false;  // the SSE and AVX state
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  return (ebx & bit_AVX2) != 0;
}
#endif

struct Detected {
  Scanner list[2];
  std::size_t count = 0;
};

Detected Detect() {
  Detected detected{};
#if defined(SITEFIND_WIDE_SCANS)
  // Added before the 16-byte scan to keep the list widest first.
  if (HasAvx2()) detected.list[detected.count++] = kAvx2;
#endif
#if defined(__SSE2__)
  detected.list[detected.count++] = kSse2;
#endif
  return detected;
}

const Detected& Available() {
  static const Detected detected = Detect();
  return detected;
}

}  // namespace

Scanners AvailableScanners() { return {Available().list, Available().count}; }

const Scanner* FastestScanner() {
  // The pointer stays valid because the list it points into is itself static.
  static const Scanner* const fastest = Available().count != 0 ? &Available().list[0] : nullptr;
  return fastest;
}

}  // namespace sitefind::block_scan

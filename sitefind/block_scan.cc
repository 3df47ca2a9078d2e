#include "sitefind/block_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(SITEFIND_WIDE_SCANS)
#include <cpuid.h>
#endif

namespace sitefind::block_scan {

#if defined(__SSE2__)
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
constexpr Scanner kAvx512{"avx512", 64, NextBlockAvx512};
constexpr Scanner kAvx2{"avx2", 32, NextBlockAvx2};
#endif
#if defined(__SSE2__)
constexpr Scanner kSse2{"sse2", 16, NextBlockSse2};
#endif

#if defined(SITEFIND_WIDE_SCANS)
// What the processor and the system offer of the wide instructions. Asked with three
// questions only: each costs a trip to the hypervisor on a virtual machine, and a request to a
// small site is over in a few milliseconds.
struct WideInstructions {
  bool avx2 = false;
  bool avx512 = false;
};

WideInstructions AskProcessor() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid(0, eax, ebx, ecx, edx);
  const unsigned highestLeaf = eax;
  if (highestLeaf < 7) return {};
  __cpuid(1, eax, ebx, ecx, edx);
  // The system must save the vector registers across task switches (XSAVE, enabled by it).
  if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) return {};
  unsigned savedLow = 0, savedHigh = 0;
  __asm__("xgetbv" : "=a"(savedLow), "=d"(savedHigh) : "c"(0));
  const bool ymmSaved = (savedLow & 0x06u) == 0x06u;  // SSE and AVX state
  const bool zmmSaved = (savedLow & 0xE6u) == 0xE6u;  // and the three AVX-512 parts
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  WideInstructions wide;
  wide.avx2 = ymmSaved && (ebx & bit_AVX2) != 0;
  wide.avx512 = zmmSaved && (ebx & bit_AVX512BW) != 0;
  return wide;
}
#endif

struct Detected {
  Scanner list[3];
  std::size_t count = 0;
};

Detected Detect() {
  Detected detected{};
#if defined(SITEFIND_WIDE_SCANS)
  const WideInstructions wide = AskProcessor();
  if (wide.avx512) detected.list[detected.count++] = kAvx512;
  if (wide.avx2) detected.list[detected.count++] = kAvx2;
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
  static const Scanner* const fastest = Available().count != 0 ? &Available().list[0] : nullptr;
  return fastest;
}

}  // namespace sitefind::block_scan

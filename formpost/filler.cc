/*
 * Supplies non-zero filler bytes from a Mersenne Twister, which NextByte seeds from the platform's
 * random source on its first call unless the constructor was given a seed.
 */
#include "formpost/filler.h"

#include <array>
#include <cstddef>

#include "platform/platform.h"

namespace formpost {
namespace {

std::mt19937 SeededFromRandomSource() {
  std::array<std::uint8_t, 32> entropy{};
  platform::FillRandom(entropy);
  std::array<std::uint32_t, 8> words{};
  for (std::size_t i = 0; i < entropy.size(); ++i) {
    // Packs four bytes into each word, the first one highest: 01 02 03 04 gives 0x01020304.
    words[i / 4] = (words[i / 4] << 8) | entropy[i];
  }
  std::seed_seq seed(words.begin(), words.end());
  return std::mt19937(seed);
}

}  // namespace

FillerGenerator::FillerGenerator() = default;

FillerGenerator::FillerGenerator(std::uint32_t seed) : generator_(seed) {}

std::uint8_t FillerGenerator::NextByte() {
  if (!generator_) generator_ = SeededFromRandomSource();
  // Draws again on a zero byte.
  for (;;) {
    const auto byte = static_cast<std::uint8_t>((*generator_)() & 0xFFu);
    if (byte != 0) return byte;
  }
}

}  // namespace formpost

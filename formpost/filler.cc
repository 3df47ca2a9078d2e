#include "formpost/filler.h"

#include <array>
#include <cstddef>
#include <random>

#include "platform/platform.h"

namespace formpost {
namespace {

std::mt19937& Generator() {
  static std::mt19937 generator = [] {
    std::array<std::uint8_t, 32> entropy{};
    platform::FillRandom(entropy);
    std::array<std::uint32_t, 8> words{};
    for (std::size_t i = 0; i < entropy.size(); ++i) {
      words[i / 4] = (words[i / 4] << 8) | entropy[i];
    }
    std::seed_seq seed(words.begin(), words.end());
    return std::mt19937(seed);
  }();
  return generator;
}

}  // namespace

std::uint8_t NextFillerByte() {
  for (;;) {
    const auto byte = static_cast<std::uint8_t>(Generator()() & 0xFFu);
    if (byte != 0) return byte;
  }
}

}  // namespace formpost

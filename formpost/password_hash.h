// The decimal hash forms of a password.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace formpost {

struct HashConstants {
  std::uint32_t initial = 5381;
  std::uint32_t multiplier = 33;     // of the running value
  std::uint32_t unitMultiplier = 7;  // of each code unit
  std::uint32_t offset = 32;         // subtracted from each code unit
};

// "0" for the empty text; else h = initial, then for each code unit c
// h = h * multiplier + (c - offset) * unitMultiplier modulo 2^32, and the lowest 31 bits of h
// in decimal (no sign, no leading zeros).
std::u16string PasswordHash(std::u16string_view text, const HashConstants& constants);

}  // namespace formpost

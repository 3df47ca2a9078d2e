/*
 * Folds a text into a 31-bit number with wrapping unsigned arithmetic and spells it in decimal.
 */
#include "formpost/password_hash.h"

#include <algorithm>

namespace formpost {

std::u16string PasswordHash(std::u16string_view text, const HashConstants& constants) {
  if (text.empty()) return u"0";
  std::uint32_t h = constants.initial;
  for (const char16_t unit : text) {
    // With the default constants "a" gives 5381 * 33 + (97 - 32) * 7 = 178028.
    h = h * constants.multiplier +
        (static_cast<std::uint32_t>(unit) - constants.offset) * constants.unitMultiplier;
  }
  h &= 0x7FFFFFFFu;
  std::u16string digits;
  do {
    digits.push_back(static_cast<char16_t>(u'0' + h % 10));
    h /= 10;
  } while (h != 0);
  std::reverse(digits.begin(), digits.end());
  return digits;
}

}  // namespace formpost

// The 6-bit text encoding that password texts are written in: every 6 bits of the bytes, most
// significant first, become one printable character ("@" for 0 up to "~" for 62, "9" for 63).
#pragma once

#include <string>
#include <string_view>

namespace formpost {

// ceil(8 * n / 6) characters for n bytes; the last group is filled up with zero bits.
std::u16string Encode6Bit(std::string_view bytes);

// The bytes that the code units spell, up to the end or the first U+0000: "9" gives 63, every
// other unit its lowest 6 bits; leftover bits (fewer than 8) at the end are dropped.
std::string Decode6Bit(std::u16string_view text);

}  // namespace formpost

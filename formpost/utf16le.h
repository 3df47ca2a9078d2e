// UTF-16 little-endian bytes, as the password file, the password plaintexts and the
// posted-form file hold them.
#pragma once

#include <string>
#include <string_view>

namespace formpost {

// The code units from the start of the bytes up to the first code unit 0000 or the end (an odd
// last byte is dropped).
std::u16string ReadUtf16Le(std::string_view bytes);

// Appends the code units' bytes, low byte first.
void AppendUtf16Le(std::string& bytes, std::u16string_view text);

}  // namespace formpost

// Case folding of page text and search words: a..z and nineteen Latin-1 small letters become
// capitals; every other byte (zero bytes included) stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace sitefind {

// The capital of one byte by the folding table.
unsigned char FoldByte(unsigned char byte);

// Folds the bytes in place.
void UpperCaseLatin1(std::string& bytes);

// Writes the folded copy of `bytes` into `folded` (reusing its storage).
void FoldInto(std::string_view bytes, std::string& folded);

}  // namespace sitefind

// Case folding of page text and search words: a..z and nineteen Latin-1 small letters become
// capitals; every other byte (zero bytes included) stays as it is.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace sitefind {

namespace fold_detail {

// The Latin-1 small letters that have their capital 0x20 below them in this folding. The
// others (â ã ç ê î ð ñ ô õ û þ ÿ ß) stay as they are, so a search for ç finds only ç.
inline constexpr unsigned char kFoldedLatin1[] = {0xE0, 0xE1, 0xE4, 0xE5, 0xE6, 0xE8, 0xE9,
                                                  0xEB, 0xEC, 0xED, 0xEF, 0xF2, 0xF3, 0xF6,
                                                  0xF8, 0xF9, 0xFA, 0xFC, 0xFD};

constexpr std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> table{};
  for (unsigned i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
  for (unsigned c = 'a'; c <= 'z'; ++c) table[c] = static_cast<unsigned char>(c - 0x20);
  for (unsigned char c : kFoldedLatin1) table[c] = static_cast<unsigned char>(c - 0x20);
  return table;
}

inline constexpr std::array<unsigned char, 256> kFoldTable = MakeFoldTable();

}  // namespace fold_detail

// The capital of one byte by the folding table.
inline unsigned char FoldByte(unsigned char byte) { return fold_detail::kFoldTable[byte]; }

// Folds the bytes in place.
void UpperCaseLatin1(std::string& bytes);

// Writes the folded copy of `bytes` into `folded` (reusing its storage).
void FoldInto(std::string_view bytes, std::string& folded);

}  // namespace sitefind

#include "sitefind/fold.h"

#include <array>

namespace sitefind {
namespace {

// The Latin-1 small letters that have their capital 0x20 below them in this folding. The
// others (â ã ç ê î ð ñ ô õ û þ ÿ ß) stay as they are, so a search for ç finds only ç.
constexpr unsigned char kFoldedLatin1[] = {0xE0, 0xE1, 0xE4, 0xE5, 0xE6, 0xE8, 0xE9,
                                           0xEB, 0xEC, 0xED, 0xEF, 0xF2, 0xF3, 0xF6,
                                           0xF8, 0xF9, 0xFA, 0xFC, 0xFD};

constexpr std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> table{};
  for (unsigned i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
  for (unsigned c = 'a'; c <= 'z'; ++c) table[c] = static_cast<unsigned char>(c - 0x20);
  for (unsigned char c : kFoldedLatin1) table[c] = static_cast<unsigned char>(c - 0x20);
  return table;
}

constexpr std::array<unsigned char, 256> kFoldTable = MakeFoldTable();

}  // namespace

unsigned char FoldByte(unsigned char byte) { return kFoldTable[byte]; }

void UpperCaseLatin1(std::string& bytes) {
  for (char& c : bytes) c = static_cast<char>(kFoldTable[static_cast<unsigned char>(c)]);
}

void FoldInto(std::string_view bytes, std::string& folded) {
  folded.resize(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    folded[i] = static_cast<char>(kFoldTable[static_cast<unsigned char>(bytes[i])]);
  }
}

}  // namespace sitefind

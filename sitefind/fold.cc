/*
 * Folds strings byte for byte through the FoldByte table, so the length and every position stay as
 * in the input.
 */
#include "sitefind/fold.h"

namespace sitefind {

void UpperCaseLatin1(std::string& bytes) {
  for (char& c : bytes) c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
}

void FoldInto(std::string_view bytes, std::string& folded) {
  folded.resize(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    folded[i] = static_cast<char>(FoldByte(static_cast<unsigned char>(bytes[i])));
  }
}

}  // namespace sitefind

/*
 * Zeroes byte and UTF-16 strings in place through one shared template.
 */
#include "formpost/wiped_bytes.h"

namespace formpost {
namespace {

template <class Char>
void WipeChars(std::basic_string<Char>& text) {
  // Without volatile, stores to a dying string could be dropped.
  volatile Char* at = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) at[i] = 0;
}

}  // namespace

WipedBytes::~WipedBytes() { WipeChars(bytes_); }

void Wipe(std::u16string& text) { WipeChars(text); }

}  // namespace formpost

// The message fields' filter on arbitrary code units: it changes nothing but some '<' into
// "&lt;", and what it writes passes it again unchanged (every '<' left begins an allowed tag).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formpost/message_markup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  }
  const std::u16string kept = formpost::KeepFormattingOnly(text);

  std::size_t at = 0;
  for (const char16_t c : text) {
    if (c == u'<' && kept.compare(at, 4, u"&lt;") == 0) {
      at += 4;
    } else if (at < kept.size() && kept[at] == c) {
      ++at;
    } else {
      std::abort();
    }
  }
  if (at != kept.size()) std::abort();
  if (formpost::KeepFormattingOnly(kept) != kept) std::abort();
  return 0;
}

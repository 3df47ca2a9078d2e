// The password texts on arbitrary code units: the 6-bit decoding, the e2 and legacy decryptions
// and the comparison of two stored texts. A text made by the encoders reads back as it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "formpost/passwords.h"
#include "formpost/six_bit.h"

namespace {

const formpost::Passwords& ThePasswords() {
  static const formpost::Passwords passwords{formpost::FormpostSettings()};
  return passwords;
}

std::u16string CodeUnits(const std::string& bytes) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                  static_cast<unsigned char>(bytes[i + 1]) << 8);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::u16string other = CodeUnits(input.ConsumeRandomLengthString(64));
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  const std::u16string text = CodeUnits(bytes);
  const formpost::Passwords& passwords = ThePasswords();

  (void)formpost::Decode6Bit(text);
  (void)passwords.e2().DecryptE2(text);
  (void)passwords.legacy().DecryptLegacy(text);
  (void)passwords.ComparePasswords(text, other);
  (void)passwords.ComparePasswords(u"e2" + text, other);

  if (formpost::Decode6Bit(formpost::Encode6Bit(bytes)) != bytes) std::abort();
  const std::u16string plain = text.substr(0, text.find(u'\0'));
  if (passwords.e2().DecryptE2(passwords.e2().EncryptE2(text)) != plain) std::abort();
  return 0;
}

// The password-file reader on arbitrary file bytes, and the verification of a poster against
// that file with all three password forms.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "formpost/password_file.h"
#include "formpost/passwords.h"
#include "platform/unicode.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

const formpost::Passwords& ThePasswords() {
  static const formpost::Passwords passwords{formpost::FormpostSettings()};
  return passwords;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::u16string userId = platform::Utf8ToUtf16(input.ConsumeRandomLengthString(24));
  const std::u16string password = platform::Utf8ToUtf16(input.ConsumeRandomLengthString(24));
  const std::string file = input.ConsumeRemainingBytesAsString();

  (void)formpost::StoredTextsOf(file, userId);
  fuzzing::PutFile("Passwrd", file);
  (void)ThePasswords().VerifyUser(userId, password, fuzzing::FuzzFolderText(),
                                  formpost::MissingPasswordFile::kAccepts);
  return 0;
}

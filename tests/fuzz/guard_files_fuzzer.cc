// The allow-list and valid-users readers on arbitrary file bytes: the decoding (UTF-16LE after
// the mark, else UTF-7), the server check in both forms and the look-up of a login.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "platform/unicode.h"
#include "tests/fuzz/fuzz_folder.h"
#include "tests/support/fake_process.h"
#include "toolkit/site.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::string server = input.ConsumeRandomLengthString(24);
  server = server.substr(0, server.find('\0'));
  const std::string login = input.ConsumeRandomLengthString(32);
  const std::string file = input.ConsumeRemainingBytesAsString();

  (void)toolkit::DecodeGuardFile(file);
  fuzzing::PutFile("BRENNICOR.SEC", file);
  fuzzing::PutFile("validusers.txt", file);

  cgitest::FakeProcess process({{"SERVER_NAME", server}});
  (void)toolkit::IsServerCertified(std::u16string_view(fuzzing::FuzzFolderText()));
  process.environment().Set("SERVER_NAME", server);
  (void)toolkit::IsServerCertified(std::string_view(fuzzing::FuzzFolderNarrow()));
  (void)toolkit::IsValidUser(platform::Utf8ToUtf16(login), fuzzing::FuzzFolderText());
  return 0;
}

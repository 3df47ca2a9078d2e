// The posted-form entry writer on the fields of an arbitrary request: the file holds exactly one
// entry per field and one for the host, whatever the values hold (no value forges an entry of
// its own), and the file written to the update folder holds exactly that content.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formpost/posted_form.h"
#include "platform/unicode.h"
#include "tests/fuzz/fuzz_folder.h"
#include "toolkit/request.h"

namespace {

const formpost::Passwords& ThePasswords() {
  static const formpost::Passwords passwords{formpost::FormpostSettings()};
  return passwords;
}

// The occurrences of the tag in the text, ignoring ASCII letter case.
std::size_t CountTag(const std::u16string& text, std::u16string_view tag) {
  std::size_t count = 0;
  for (std::size_t at = 0; at + tag.size() <= text.size(); ++at) {
    bool same = true;
    for (std::size_t i = 0; i < tag.size() && same; ++i) {
      char16_t unit = text[at + i];
      if (unit >= u'a' && unit <= u'z') unit = static_cast<char16_t>(unit - u'a' + u'A');
      same = unit == tag[i];
    }
    if (same) ++count;
  }
  return count;
}

std::u16string FromUtf16Le(const std::string& bytes) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                  static_cast<unsigned char>(bytes[i + 1]) << 8);
  }
  return text;
}

std::string ReadBack(const std::u16string& path) {
  const std::filesystem::path file(platform::Utf16ToUtf8(path));
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::filesystem::remove(file);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // Writing a file syncs it to disk; one input in 64 is enough to keep that path covered.
  const bool writeFile = input.ConsumeIntegral<std::uint8_t>() % 64 == 0;
  const std::u16string remoteUser = platform::Utf8ToUtf16(input.ConsumeRandomLengthString(32));
  std::string raw = input.ConsumeRemainingBytesAsString();

  std::vector<std::u16string> fields;
  for (const std::string& segment : toolkit::SplitFields(raw)) {
    fields.push_back(platform::Utf8ToUtf16(toolkit::PercentDecode(segment)));
  }
  formpost::AcceptedPost post;
  post.webUser = remoteUser;
  post.remoteHost = u"client.example";
  std::u16string password;
  for (const std::u16string& field : fields) {
    if (post.userId.empty() && field.starts_with(u"BNUSERID=")) post.userId = field.substr(9);
    if (password.empty() && field.starts_with(u"BNPASSWORD=")) password = field.substr(11);
  }
  post.passwordForm = {formpost::PasswordFormKind::kNewE2,
                       ThePasswords().convertnewpassword(password)};

  formpost::FillerGenerator filler;
  const std::string content = formpost::PostedFormContent(fields, post, ThePasswords(), filler);
  if (content.size() % 2 != 0 || content.substr(0, 2) != "\xFF\xFE") std::abort();
  const std::u16string text = FromUtf16Le(content);
  if (CountTag(text, u"<HTML_INPUT>") != fields.size() + 1) std::abort();
  if (CountTag(text, u"</HTML_INPUT>") != fields.size() + 1) std::abort();

  if (writeFile) {
    const platform::NewFile file =
        formpost::WritePostedForm(fields, fuzzing::FuzzFolderText(), post, ThePasswords(), filler);
    if (file.status != platform::NewFile::Status::kWritten) std::abort();
    // A password field holds a new e2 text each time, so only its size is fixed.
    if (ReadBack(file.path).size() != content.size()) std::abort();
  }
  return 0;
}

#include "formpost/password_file.h"

#include "formpost/utf16le.h"
#include "platform/platform.h"
#include "toolkit/fixed_names.h"
#include "toolkit/site.h"

namespace formpost {
namespace {

constexpr std::u16string_view kPasswordFileName = u"Passwrd";

// Only a file that is not there means "no password file" (which lets every poster in); one that
// is there but cannot be opened or read refuses, so a file the server may not read does not open
// the site.
PasswordFileRead Classify(platform::FileRead read) {
  if (read.ok()) return {PasswordFileRead::Status::kRead, std::move(read.bytes)};
  if (read.status == platform::FileRead::Status::kNotFound) {
    return {PasswordFileRead::Status::kMissing, {}};
  }
  return {PasswordFileRead::Status::kUnusable, {}};
}

}  // namespace

PasswordFileAt ReadPasswordFileIn(std::u16string_view directory) {
  std::u16string prefix(directory);
  prefix.push_back(platform::kFolderSeparator);
  PasswordFileAt file;
  file.path = toolkit::FixedNamePath(prefix, kPasswordFileName);
  platform::FileRead read = platform::ReadWholeFileSharedWithWriters(file.path);
  file.error = read.error;
  file.read = Classify(std::move(read));
  return file;
}

std::vector<std::u16string> StoredTextsOf(std::string_view fileBytes, std::u16string_view userId) {
  std::u16string content = ReadUtf16Le(fileBytes);
  std::u16string_view rest = content;
  if (rest.starts_with(u'\uFEFF')) rest.remove_prefix(1);

  std::vector<std::u16string> stored;
  while (!rest.empty()) {
    const std::size_t lineEnd = rest.find(u'\n');
    std::u16string_view line = rest.substr(0, lineEnd);
    rest = lineEnd == std::u16string_view::npos ? std::u16string_view() : rest.substr(lineEnd + 1);
    if (lineEnd != std::u16string_view::npos && line.ends_with(u'\r')) line.remove_suffix(1);
    if (line.size() > userId.size() && line.starts_with(userId) && line[userId.size()] == u'\t') {
      stored.emplace_back(line.substr(userId.size() + 1));
    }
  }
  return stored;
}

PasswordFileRead ReadPasswordFile(std::u16string_view directory) {
  PasswordFileRead read = ReadPasswordFileIn(directory).read;
  if (read.status != PasswordFileRead::Status::kMissing) return read;
  return ReadPasswordFileIn(toolkit::WorkingDirectoryText()).read;
}

}  // namespace formpost

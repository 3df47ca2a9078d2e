#include "formpost/password_file.h"

#include "formpost/utf16le.h"
#include "platform/platform.h"
#include "toolkit/fixed_names.h"
#include "toolkit/site.h"

namespace formpost {
namespace {

constexpr std::u16string_view kPasswordFileName = u"Passwrd";

platform::FileRead ReadFrom(std::u16string_view folder) {
  std::u16string prefix(folder);
  prefix.push_back(platform::kFolderSeparator);
  return platform::ReadWholeFileSharedWithWriters(
      toolkit::FixedNamePath(prefix, kPasswordFileName));
}

}  // namespace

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

platform::FileRead ReadPasswordFile(std::u16string_view directory) {
  platform::FileRead read = ReadFrom(directory);
  if (read.status != platform::FileRead::Status::kNotFound) return read;
  return ReadFrom(toolkit::WorkingDirectoryText());
}

}  // namespace formpost

#include "toolkit/site.h"

#include <type_traits>

#include "platform/platform.h"
#include "toolkit/fixed_names.h"
#include "toolkit/text.h"

namespace toolkit {
namespace {

// How an allow-list or valid-users file read: its bytes, or why there are none.
enum class GuardFile { kRead, kMissing, kUnreadable };

GuardFile Classify(const platform::FileRead& read) {
  if (read.ok()) return GuardFile::kRead;
  if (read.status == platform::FileRead::Status::kOpenFailed && platform::IsNotFound(read.error)) {
    return GuardFile::kMissing;
  }
  return GuardFile::kUnreadable;
}

// The guard file `name` of the folder: the folder text, one separator (so a folder that ends
// in one gets it doubled) and the name as the folder holds it.
template <class Char>
std::basic_string<Char> GuardFilePath(std::basic_string_view<Char> folder,
                                      std::basic_string_view<Char> name) {
  std::basic_string<Char> prefix(folder);
  if constexpr (std::is_same_v<Char, char16_t>) {
    prefix.push_back(platform::kFolderSeparator);
  } else {
    prefix.push_back(platform::kFolderSeparatorNarrow);
  }
  return FixedNamePath(std::basic_string_view<Char>(prefix), name);
}

// The allow-list check proper, once the list is decoded and upper-cased: SERVER_NAME is
// upper-cased in the process's own copy, so every later read sees it so.
template <class Char>
bool ListAllowsServer(const std::basic_string<Char>& list) {
  auto& environment = platform::ProcessEnvironment();
  auto read = [&environment] {
    if constexpr (std::is_same_v<Char, char16_t>) {
      return environment.GetWide("SERVER_NAME");
    } else {
      return environment.GetNarrow("SERVER_NAME");
    }
  };
  environment.UpperCaseValue("SERVER_NAME");
  const auto serverName = read();
  if (!serverName) return false;

  static constexpr Char kEntryStart[] = {Char('S'), Char('E'), Char('R'), Char('V'),
                                         Char('E'), Char('R'), Char('='), Char(0)};
  std::basic_string<Char> needle(kEntryStart);
  needle.append(*serverName);
  needle.push_back(Char(';'));
  return list.find(needle) != std::basic_string<Char>::npos;
}

}  // namespace

std::u16string WorkingFolder() {
  std::u16string folder = WorkingDirectoryText();
  if (!folder.empty() && !EndsInSeparator(folder)) folder.push_back(platform::kFolderSeparator);
  return folder;
}

std::u16string WorkingDirectoryText() { return platform::WorkingDirectory().value_or(u""); }

std::string WorkingDirectoryTextNarrow() { return platform::WorkingDirectoryNarrow().value_or(""); }

std::u16string SiteDirectory(const CgiRequest& request) {
  std::u16string base = request.FindField(u"base=").value_or(u"");
  SanitizeDots(base);
  base = WithNativeSeparators(base);
  if (!base.empty() && !EndsInSeparator(base)) base.push_back(platform::kFolderSeparator);
  return WorkingFolder() + base;
}

bool IsDebugEnabled(std::u16string_view siteDirectory) {
  return platform::Exists(FixedNamePath(siteDirectory, u"debug"));
}

std::u16string DecodeGuardFile(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string text;
    text.reserve((bytes.size() - 2) / 2);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return text;
  }
  return platform::DecodeUtf7(bytes);
}

namespace {

// The allow-list of the site folder, read by `decode` into the text it is searched in.
template <class Char, class Decode>
bool CertifiedByAllowList(std::basic_string_view<Char> siteDirectory, Decode decode) {
  static constexpr Char kListName[] = {Char('B'), Char('R'), Char('E'), Char('N'), Char('N'),
                                       Char('I'), Char('C'), Char('O'), Char('R'), Char('.'),
                                       Char('S'), Char('E'), Char('C'), Char(0)};
  const platform::FileRead read = platform::ReadWholeFile(
      GuardFilePath(siteDirectory, std::basic_string_view<Char>(kListName)));
  switch (Classify(read)) {
    case GuardFile::kMissing:
      return true;
    case GuardFile::kUnreadable:
      return false;
    case GuardFile::kRead:
      break;
  }
  std::basic_string<Char> list = decode(read.bytes);
  UpperCase(list);
  return ListAllowsServer(list);
}

}  // namespace

bool IsServerCertified(std::u16string_view siteDirectory) {
  return CertifiedByAllowList(siteDirectory,
                              [](std::string_view bytes) { return DecodeGuardFile(bytes); });
}

bool IsServerCertified(std::string_view siteDirectory) {
  // The text ends at the end of the file or at its first zero byte.
  return CertifiedByAllowList(siteDirectory, [](std::string_view bytes) {
    return std::string(bytes.substr(0, bytes.find('\0')));
  });
}

std::optional<std::u16string> IsValidUser(std::u16string_view login,
                                          std::u16string_view siteDirectory) {
  std::u16string key(login);
  UpperCase(key);

  constexpr std::u16string_view kListName = u"validusers.txt";
  platform::FileRead read =
      platform::ReadWholeFileSharedWithWriters(GuardFilePath(siteDirectory, kListName));
  if (read.status == platform::FileRead::Status::kOpenFailed) {
    read = platform::ReadWholeFileSharedWithWriters(
        GuardFilePath(std::u16string_view(WorkingDirectoryText()), kListName));
  }
  if (read.status == platform::FileRead::Status::kOpenFailed) return key;
  if (!read.ok()) return std::nullopt;

  // Positions in the upper-cased text T are positions in the unchanged copy O, since the full
  // upper-casing keeps the length in code units.
  std::u16string original = DecodeGuardFile(read.bytes) + u"\r\n";
  const std::u16string upper = platform::UpperCaseFull(original);
  const std::u16string needle = key + u'\t';

  for (std::size_t p = upper.find(needle); p != std::u16string::npos;
       p = upper.find(needle, p + needle.size())) {
    if (p != 0 && upper[p - 1] != u'\n') continue;
    const std::size_t valueStart = p + needle.size();
    const std::size_t valueEnd = original.find(u"\r\n", valueStart);
    if (valueEnd != valueStart) return original.substr(valueStart, valueEnd - valueStart);
  }
  return std::nullopt;
}

}  // namespace toolkit

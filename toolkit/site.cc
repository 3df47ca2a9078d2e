#include "toolkit/site.h"

#include <type_traits>

#include "platform/platform.h"
#include "toolkit/fixed_names.h"
#include "toolkit/text.h"

namespace toolkit {
namespace {

// A guard file read at `path`: its bytes, or why there are none.
template <class Char>
GuardFileRead Classify(platform::FileRead read, std::basic_string<Char> path) {
  GuardFileRead result;
  if constexpr (std::is_same_v<Char, char16_t>) result.path = std::move(path);
  result.error = read.error;
  if (read.ok()) {
    result.status = GuardFileRead::Status::kRead;
    result.bytes = std::move(read.bytes);
  } else if (read.status == platform::FileRead::Status::kNotFound) {
    result.status = GuardFileRead::Status::kMissing;
  } else {
    result.status = GuardFileRead::Status::kUnreadable;
  }
  return result;
}

// What stands before a guard file's name in its path: the folder text and one separator. Kept
// as is: a folder text that ends in a separator gets it doubled.
template <class Char>
std::basic_string<Char> GuardFilePrefix(std::basic_string_view<Char> folder) {
  std::basic_string<Char> prefix(folder);
  if constexpr (std::is_same_v<Char, char16_t>) {
    prefix.push_back(platform::kFolderSeparator);
  } else {
    prefix.push_back(platform::kFolderSeparatorNarrow);
  }
  return prefix;
}

// The guard file `name` of the folder, with the name as the folder holds it.
template <class Char>
std::basic_string<Char> GuardFilePath(std::basic_string_view<Char> folder,
                                      std::basic_string_view<Char> name) {
  return FixedNamePath(std::basic_string_view<Char>(GuardFilePrefix(folder)), name);
}

// Whether the upper-cased list holds the entry of the upper-cased server name.
template <class Char>
bool ListHoldsEntry(const std::basic_string<Char>& list, std::basic_string_view<Char> serverName) {
  static constexpr Char kEntryStart[] = {Char('S'), Char('E'), Char('R'), Char('V'),
                                         Char('E'), Char('R'), Char('='), Char(0)};
  std::basic_string<Char> needle(kEntryStart);
  needle.append(serverName);
  needle.push_back(Char(';'));
  return list.find(needle) != std::basic_string<Char>::npos;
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
  return ListHoldsEntry(list, std::basic_string_view<Char>(*serverName));
}

template <class Char>
bool AdmitsIgnoringCase(std::basic_string_view<Char> list, std::basic_string_view<Char> name) {
  std::basic_string<Char> upperList(list);
  std::basic_string<Char> upperName(name);
  UpperCase(upperList);
  UpperCase(upperName);
  return ListHoldsEntry(upperList, std::basic_string_view<Char>(upperName));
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
  return HasFixedName(siteDirectory, u"debug");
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

// The allow-list of the site folder as it reads.
template <class Char>
GuardFileRead ReadAllowListOf(std::basic_string_view<Char> siteDirectory) {
  static constexpr Char kListName[] = {Char('B'), Char('R'), Char('E'), Char('N'), Char('N'),
                                       Char('I'), Char('C'), Char('O'), Char('R'), Char('.'),
                                       Char('S'), Char('E'), Char('C'), Char(0)};
  FixedNameFile<Char> file =
      ReadFixedNameFile(std::basic_string_view<Char>(GuardFilePrefix(siteDirectory)),
                        std::basic_string_view<Char>(kListName));
  return Classify(std::move(file.read), std::move(file.path));
}

// The allow-list of the site folder, read by `decode` into the text it is searched in.
template <class Char, class Decode>
bool CertifiedByAllowList(std::basic_string_view<Char> siteDirectory, Decode decode) {
  const GuardFileRead read = ReadAllowListOf(siteDirectory);
  switch (read.status) {
    case GuardFileRead::Status::kMissing:
      return true;
    case GuardFileRead::Status::kUnreadable:
      return false;
    case GuardFileRead::Status::kRead:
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
  return CertifiedByAllowList(siteDirectory, NarrowAllowListText);
}

GuardFileRead ReadAllowList(std::u16string_view siteDirectory) {
  return ReadAllowListOf(siteDirectory);
}

std::string NarrowAllowListText(std::string_view bytes) {
  // The text ends at the end of the file or at its first zero byte.
  return std::string(bytes.substr(0, bytes.find('\0')));
}

bool AllowListAdmits(std::u16string_view list, std::u16string_view serverName) {
  return AdmitsIgnoringCase(list, serverName);
}

bool AllowListAdmits(std::string_view list, std::string_view serverName) {
  return AdmitsIgnoringCase(list, serverName);
}

namespace {

constexpr std::u16string_view kValidUsersName = u"validusers.txt";

// The valid-users list of the site folder; an open failure of any kind is told apart from other
// failures (IsValidUser tries the working directory's list after any open failure).
platform::FileRead ReadValidUsersAt(std::u16string_view siteDirectory, std::u16string& path) {
  path = GuardFilePath(siteDirectory, kValidUsersName);
  return platform::ReadWholeFileSharedWithWriters(path);
}

}  // namespace

GuardFileRead ReadValidUsersList(std::u16string_view siteDirectory) {
  std::u16string path;
  platform::FileRead read = ReadValidUsersAt(siteDirectory, path);
  return Classify(std::move(read), std::move(path));
}

std::optional<std::u16string> IsValidUser(std::u16string_view login,
                                          std::u16string_view siteDirectory) {
  std::u16string path;
  platform::FileRead read = ReadValidUsersAt(siteDirectory, path);
  if (read.notOpened()) read = ReadValidUsersAt(WorkingDirectoryText(), path);
  if (read.notOpened()) {
    std::u16string key(login);
    UpperCase(key);
    return key;
  }
  if (!read.ok()) return std::nullopt;
  return FindSiteUserName(DecodeGuardFile(read.bytes), login);
}

std::optional<std::u16string> FindSiteUserName(std::u16string_view list,
                                               std::u16string_view login) {
  std::u16string key(login);
  UpperCase(key);
  // Positions in the upper-cased text T are positions in the unchanged copy O, since the full
  // upper-casing keeps the length in code units.
  std::u16string original = std::u16string(list) + u"\r\n";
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

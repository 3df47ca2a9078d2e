// The site folder and the guards every request passes: the server allow-list, the valid-users
// list and the debug marker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/request.h"

namespace toolkit {

// The working directory with a separator at its end; an empty text when it cannot be
// determined.
std::u16string WorkingFolder();
// The working directory without a trailing separator; empty when it cannot be determined.
std::u16string WorkingDirectoryText();
std::string WorkingDirectoryTextNarrow();

// The working directory (ending in a separator) followed by the sanitised "base=" value,
// separator appended when missing. In a "base=" value every backslash is a separator.
std::u16string SiteDirectory(const CgiRequest& request);

// True when an entry named "debug" (file or folder, any letter case) is in the site folder.
bool IsDebugEnabled(std::u16string_view siteDirectory);

// True when the calling server may use the programs for this site: no "BRENNICOR.SEC" in the
// site folder allows every server; otherwise SERVER_NAME (upper-cased in the process's own copy)
// must appear as "SERVER=NAME;" in the list. Wide reading: UTF-16LE after FF FE, else UTF-7.
bool IsServerCertified(std::u16string_view siteDirectory);
// sitefind's 8-bit reading: the bytes up to the first zero byte, no decoding.
bool IsServerCertified(std::string_view siteDirectory);

// Looks the login up in "validusers.txt" of the site folder, else of the working directory. Returns
// the site user name when the login is known, the login upper-cased (ASCII) when there is no
// list at all, and nothing when the list does not know the login or cannot be sized.
std::optional<std::u16string> IsValidUser(std::u16string_view login,
                                          std::u16string_view siteDirectory);

// Decodes an allow-list or valid-users file: UTF-16LE after the mark FF FE, else UTF-7.
std::u16string DecodeGuardFile(std::string_view bytes);

// The reading parts of the guards, for a tool that reports what the programs will see.

// What reading a guard file of a folder gave: its bytes, or why there are none ("missing"
// only when it is not there; a folder in its place, or no access, is "unreadable").
struct GuardFileRead {
  enum class Status { kRead, kMissing, kUnreadable };
  Status status = Status::kMissing;
  std::uint32_t error = 0;  // the platform's code when not read
  std::u16string path;      // the file as the folder holds it (any letter case)
  std::string bytes;
};

// The allow-list "BRENNICOR.SEC" of the site folder, as IsServerCertified reads it.
GuardFileRead ReadAllowList(std::u16string_view siteDirectory);
// The text sitefind searches in: the bytes up to the first zero byte.
std::string NarrowAllowListText(std::string_view bytes);
// True when the list (decoded, in either reading) holds "SERVER=NAME;" for the server name,
// ASCII letters compared without regard to case.
bool AllowListAdmits(std::u16string_view list, std::u16string_view serverName);
bool AllowListAdmits(std::string_view list, std::string_view serverName);

// The valid-users list "validusers.txt" of the site folder only (IsValidUser tries the working
// directory's when this one cannot be opened).
GuardFileRead ReadValidUsersList(std::u16string_view siteDirectory);
// The site user name that the decoded list gives the login, as IsValidUser finds it; nothing
// when no line matches.
std::optional<std::u16string> FindSiteUserName(std::u16string_view list, std::u16string_view login);

}  // namespace toolkit

// The site folder and the guards every request passes: the server allow-list, the valid-users
// list and the debug marker.
#pragma once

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

}  // namespace toolkit

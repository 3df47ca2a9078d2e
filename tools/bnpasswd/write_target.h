// Where a change of the password file is written. A Passwrd that is a link (one file shared by
// several sites) is changed through the link, so every site sees the change, but only when the
// link leads to a regular file owned by the owner of the site folder or by the user running
// bnpasswd: a link planted by someone else must not make an administrator rewrite their file.
#pragma once

#include <optional>
#include <string>

#include "tools/bnpasswd/file_place.h"

namespace bnpasswd {

struct WriteTarget {
  std::optional<std::u16string> path;  // the file to rewrite, its lock file beside it
  std::u16string refusal;              // why nothing may be written (when `path` is empty)
};

WriteTarget ChooseWriteTarget(const FilePlace& place);

}  // namespace bnpasswd

// The posted-form files of an update folder, in the order they were posted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bnforms {

struct FormFile {
  std::u16string name;
  std::int64_t modified = 0;  // nanoseconds since 1970-01-01 UTC
};

// True for the names formpost gives its files: "BNC", anything, ".tmp" (letter case ignored,
// as on the file systems the site may have been copied from).
bool IsPostedFormName(std::u16string_view name);

// The folder text with a separator at its end.
std::u16string FolderPrefix(std::u16string_view folder);

// The posted-form files of the folder (folders and other names left out), oldest first:
// by modification time, then by name. Empty optional when the folder cannot be listed.
std::optional<std::vector<FormFile>> ListPostedForms(std::u16string_view folder);

// The folder whose posted forms are shown for a FOLDER argument: the folder itself, or, when it
// holds no posted-form file but an update folder ("BN_HTML_UPDATE" in any letter case: a site
// folder), that one.
struct FolderChoice {
  std::u16string folder;
  std::optional<std::vector<FormFile>> files;  // empty optional when it cannot be listed
  bool isUpdateFolder = false;                 // named BN_HTML_UPDATE, or found inside FOLDER
};
FolderChoice ChooseUpdateFolder(std::u16string_view folder);

}  // namespace bnforms

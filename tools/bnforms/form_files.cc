/*
 * Finds the posted-form files that belong to a FOLDER argument. ChooseUpdateFolder lists the
 * folder given and, only if that yields nothing, looks for an update folder inside it; both
 * listings go through ListPostedForms, which filters by name, adds the times and sorts. An empty
 * optional means that the listing failed, whereas an empty vector means that no posted-form file
 * was found.
 */
#include "tools/bnforms/form_files.h"

#include <algorithm>
#include <tuple>

#include "platform/file_time.h"
#include "platform/platform.h"
#include "toolkit/fixed_names.h"
#include "toolkit/text.h"

namespace bnforms {
bool IsPostedFormName(std::u16string_view name) {
  constexpr std::u16string_view kPrefix = u"BNC";
  constexpr std::u16string_view kSuffix = u".tmp";
  // The length test must come first: for "BNC" the suffix position 3 - 4 would wrap around and
  // substr would throw. The shortest name accepted is "BNC.tmp".
  return name.size() >= kPrefix.size() + kSuffix.size() &&
         toolkit::EqualIgnoringAsciiCase(name.substr(0, kPrefix.size()), kPrefix) &&
         toolkit::EqualIgnoringAsciiCase(name.substr(name.size() - kSuffix.size()), kSuffix);
}

std::u16string FolderPrefix(std::u16string_view folder) {
  std::u16string prefix(folder);
  if (!toolkit::EndsInSeparator(prefix)) prefix.push_back(platform::kFolderSeparator);
  return prefix;
}

std::optional<std::vector<FormFile>> ListPostedForms(std::u16string_view folder) {
  const std::optional<std::vector<platform::FolderEntry>> entries = platform::ListFolder(folder);
  if (!entries) return std::nullopt;
  const std::u16string prefix = FolderPrefix(folder);
  std::vector<FormFile> files;
  for (const platform::FolderEntry& entry : *entries) {
    if (entry.isFolder || !IsPostedFormName(entry.name)) continue;
    // A file imported (removed) since the listing is simply no longer there.
    if (const auto modified = platform::ModificationTime(prefix + entry.name))
      files.push_back({entry.name, *modified});
  }
  // The name settles equal times, so the order does not depend on how the system lists the folder.
  std::sort(files.begin(), files.end(), [](const FormFile& a, const FormFile& b) {
    return std::tie(a.modified, a.name) < std::tie(b.modified, b.name);
  });
  return files;
}

FolderChoice ChooseUpdateFolder(std::u16string_view folder) {
  constexpr std::u16string_view kUpdateFolderName = u"BN_HTML_UPDATE";
  FolderChoice choice{std::u16string(folder), ListPostedForms(folder), false};
  // Without this, "site/BN_HTML_UPDATE/" would have an empty last part and would not be
  // recognised.
  std::u16string_view name = folder;
  while (!name.empty() && platform::IsSeparator(name.back())) name.remove_suffix(1);
  choice.isUpdateFolder =
      toolkit::EqualIgnoringAsciiCase(name.substr(toolkit::LastPartStart(name)), kUpdateFolderName);
  // An update folder that is merely empty is the answer itself, so no nested one is searched for.
  if (!choice.files || !choice.files->empty() || choice.isUpdateFolder) return choice;

  const std::u16string inside = toolkit::FixedNamePath(FolderPrefix(folder), kUpdateFolderName);
  if (std::optional<std::vector<FormFile>> files = ListPostedForms(inside)) {
    return {inside, std::move(files), true};
  }
  // Reached when the inner folder cannot be listed: the result is the folder given, with no files
  // and isUpdateFolder false.
  return choice;
}

}  // namespace bnforms

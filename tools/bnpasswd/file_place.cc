/*
 * Resolves a FILE argument to a path, its folder and whether formpost would open that same file. A
 * folder gets the fixed file name looked up in it, which makes the answer true by construction;
 * for a file, the name is compared with the one that the same lookup finds in its folder.
 */
#include "tools/bnpasswd/file_place.h"

#include "platform/platform.h"
#include "toolkit/fixed_names.h"
#include "toolkit/site.h"
#include "toolkit/text.h"

namespace bnpasswd {
namespace {

constexpr std::u16string_view kPasswordFileName = u"Passwrd";

// The path formpost opens for the folder.
std::u16string FormpostPath(std::u16string_view folder) {
  std::u16string prefix(folder);
  prefix.push_back(platform::kFolderSeparator);
  return toolkit::FixedNamePath(prefix, kPasswordFileName);
}

}  // namespace

FilePlace PlacePasswordFile(std::u16string_view file) {
  if (platform::ListFolder(file)) {
    std::u16string prefix(file);
    if (!toolkit::EndsInSeparator(prefix)) prefix.push_back(platform::kFolderSeparator);
    return {toolkit::FixedNamePath(prefix, kPasswordFileName), std::u16string(file), true};
  }
  const std::size_t nameStart = toolkit::LastPartStart(file);
  const std::u16string_view name = file.substr(nameStart);
  const std::u16string folder =
      nameStart == 0 ? toolkit::WorkingDirectoryText() : std::u16string(file.substr(0, nameStart));

  FilePlace place{std::u16string(file), folder, false};
  if (!folder.empty()) {
    const std::u16string formpostPath = FormpostPath(folder);
    // The sizes must agree because ends_with alone would also accept a mere tail of the name, such
    // as "wrd".
    place.readByFormpost = name.size() == kPasswordFileName.size() &&
                           std::u16string_view(FormpostPath(folder)).ends_with(name);
  }
  return place;
}

}  // namespace bnpasswd

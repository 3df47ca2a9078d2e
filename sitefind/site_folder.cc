#include "sitefind/site_folder.h"

#include "platform/platform.h"
#include "toolkit/site.h"
#include "toolkit/text.h"

namespace sitefind {

std::string ScriptSubFolder(std::string_view scriptName) {
  std::string_view folder = scriptName;
  const std::size_t last = folder.rfind('/');
  if (last != std::string_view::npos) folder = folder.substr(1, last);
  const std::size_t first = folder.find('/');
  if (first != std::string_view::npos) folder.remove_prefix(first + 1);
  return std::string(folder);
}

std::string ScriptSiteFolder(std::string_view base) {
  const auto scriptName = platform::ProcessEnvironment().GetNarrow("SCRIPT_NAME");
  std::string folder = ScriptSubFolder(scriptName.value_or(""));
  folder += base;
  for (char& c : folder) {
    if (platform::IsSeparator(static_cast<unsigned char>(c))) c = platform::kFolderSeparatorNarrow;
  }

  // The folder is made below the working directory: a text that would name a folder anywhere
  // else (a leading separator, a drive or any ':') is not created where it points but taken as
  // the fallback below, which stays inside the working directory.
  const bool leavesWorkingDirectory =
      !folder.empty() &&
      (folder.front() == platform::kFolderSeparatorNarrow || folder.find(':') != std::string::npos);
  const platform::ErrorCode created = folder.empty() || leavesWorkingDirectory
                                          ? platform::AccessDeniedCode()
                                          : platform::CreateFolder(folder);
  if (created == 0 || platform::IsAlreadyExists(created)) return folder;

  folder = toolkit::WorkingDirectoryTextNarrow();
  folder += platform::kFolderSeparatorNarrow;
  folder += toolkit::WithNativeSeparators(base);
  platform::CreateFolder(folder);
  return folder;
}

}  // namespace sitefind

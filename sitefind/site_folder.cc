#include "sitefind/site_folder.h"

#include "platform/platform.h"
#include "toolkit/site.h"
#include "toolkit/text.h"

namespace sitefind {
namespace {

// A path that names a folder by itself, wherever the working directory is: a leading separator,
// a drive or any ':'.
bool IsAbsolute(std::string_view path) {
  return !path.empty() && (platform::IsSeparator(static_cast<unsigned char>(path.front())) ||
                           path.find(':') != std::string_view::npos);
}

}  // namespace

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

  // Nothing is made: site folders are published, never created by a request (a base such as
  // "site/debug" would otherwise switch a site's trace on). An absolute base, or a folder text
  // that would name a place outside the working directory, is never looked at: the
  // working-directory form below stays inside it.
  if (!folder.empty() && !IsAbsolute(base) && !IsAbsolute(folder) &&
      platform::IdentifyFolder(folder)) {
    return folder;
  }

  folder = toolkit::WorkingDirectoryTextNarrow();
  folder += platform::kFolderSeparatorNarrow;
  folder += toolkit::WithNativeSeparators(base);
  return folder;
}

}  // namespace sitefind

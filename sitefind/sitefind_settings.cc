#include "sitefind/sitefind_settings.h"

#include <string_view>

namespace sitefind {
namespace {

constexpr std::string_view kSearchRoots = "SearchRoots";
constexpr std::string_view kAllowDebug = "AllowDebug";
constexpr std::string_view kKnownKeys[] = {kSearchRoots, kAllowDebug};

std::vector<std::string> SplitFolders(std::string_view list) {
  std::vector<std::string> folders;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(';', start);
    if (end == std::string_view::npos) end = list.size();
    if (end > start) folders.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return folders;
}

}  // namespace

SitefindSettingsRead InterpretSettings(const toolkit::SettingsRead& read) {
  if (!read.settings) return {std::nullopt, read.error};
  const std::string allowDebug = read.settings->Get(kAllowDebug, "0");
  if (allowDebug != "0" && allowDebug != "1") return {std::nullopt, std::string(kAllowDebug)};
  SitefindSettings settings;
  settings.searchRoots = SplitFolders(read.settings->Get(kSearchRoots, ""));
  settings.allowDebug = allowDebug == "1";
  return {std::move(settings), {}};
}

SitefindSettingsRead ReadSitefindSettings() {
  return InterpretSettings(toolkit::ReadSettings("SITEFIND_SETTINGS", u"sitefind.ini", kKnownKeys));
}

}  // namespace sitefind

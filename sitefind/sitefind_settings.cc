/*
 * Turns the raw settings of sitefind.ini into checked values. ReadSitefindSettings passes the
 * known keys to the toolkit reader and hands the result to InterpretSettings, which stops at the
 * first value it cannot accept and returns an error without settings. SitefindSettings is filled
 * only after the checks have passed, so a caller never gets a half-read one.
 */
#include "sitefind/sitefind_settings.h"

#include <string_view>

namespace sitefind {
namespace {

constexpr std::string_view kSearchRoots = "SearchRoots";
constexpr std::string_view kAllowDebug = "AllowDebug";
constexpr std::string_view kThreads = "Threads";
constexpr std::string_view kKnownKeys[] = {kSearchRoots, kAllowDebug, kThreads,
                                           toolkit::kMaxRequestBytesKey, toolkit::kMaxFieldsKey};
constexpr unsigned kMostThreads = 256;

std::vector<std::string> SplitFolders(std::string_view list) {
  std::vector<std::string> folders;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(';', start);
    if (end == std::string_view::npos) end = list.size();
    // A doubled or trailing ';' yields no entry, so a;;b; gives a and b. Blanks around a name are
    // kept.
    if (end > start) folders.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return folders;
}

// A decimal number from 0 to kMostThreads, digits only.
std::optional<unsigned> ParseThreads(std::string_view text) {
  // Three digits reach 999 at most, so the sum below cannot overflow. The length counts leading
  // zeros too: 064 is read as 64, but 0064 is refused.
  if (text.empty() || text.size() > 3) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > kMostThreads) return std::nullopt;
  return value;
}

}  // namespace

std::span<const std::string_view> SitefindSettingKeys() { return kKnownKeys; }

toolkit::SettingsRead<SitefindSettings> InterpretSettings(const toolkit::SettingsRead<>& read) {
  if (!read.settings) return {std::nullopt, read.error};
  const std::string allowDebug = read.settings->Get(kAllowDebug, "0");
  // For a bad value the error text is the key's own name.
  if (allowDebug != "0" && allowDebug != "1") return {std::nullopt, std::string(kAllowDebug)};
  const std::optional<unsigned> threads = ParseThreads(read.settings->Get(kThreads, "0"));
  if (!threads) return {std::nullopt, std::string(kThreads)};
  const toolkit::RequestLimitsRead limits = toolkit::ReadRequestLimits(*read.settings);
  if (!limits.limits) return {std::nullopt, limits.error};
  SitefindSettings settings;
  settings.requestLimits = *limits.limits;
  settings.searchRoots = SplitFolders(read.settings->Get(kSearchRoots, ""));
  settings.allowDebug = allowDebug == "1";
  settings.threads = *threads;
  return {std::move(settings), {}};
}

toolkit::SettingsRead<SitefindSettings> ReadSitefindSettings() {
  return InterpretSettings(
      toolkit::ReadSettings("SITEFIND_SETTINGS", u"sitefind.ini", SitefindSettingKeys()));
}

}  // namespace sitefind

// sitefind.ini: the folders a request may choose as its search root, whether a request may ask
// for the environment dump, and how many threads read and match pages.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/request_limits.h"
#include "toolkit/settings.h"

namespace sitefind {

struct SitefindSettings {
  std::vector<std::string> searchRoots;  // "SearchRoots": folders separated by ';'
  bool allowDebug = false;               // "AllowDebug": 0 or 1
  // "Threads": the most threads that read and match pages, 1 to 256; 0 (the default) is up to
  // one per processor, started as the work asks. The page written is the same for every value.
  unsigned threads = 0;
  toolkit::RequestLimits requestLimits;  // "MaxRequestBytes", "MaxFields"
};

// The keys sitefind.ini may set: SearchRoots, AllowDebug, Threads, MaxRequestBytes, MaxFields.
std::span<const std::string_view> SitefindSettingKeys();

// Interprets what the settings reader found: an AllowDebug other than 0 or 1, a Threads that
// is not a decimal number from 0 to 256, or a limit that is not a number, is an error.
toolkit::SettingsRead<SitefindSettings> InterpretSettings(const toolkit::SettingsRead<>& read);

// Reads SITEFIND_SETTINGS, else sitefind.ini beside the executable (absent: every default).
toolkit::SettingsRead<SitefindSettings> ReadSitefindSettings();

}  // namespace sitefind

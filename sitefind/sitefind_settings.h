// sitefind.ini: the folders a request may choose as its search root, and whether a request may
// ask for the environment dump.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "toolkit/settings.h"

namespace sitefind {

struct SitefindSettings {
  std::vector<std::string> searchRoots;  // "SearchRoots": folders separated by ';'
  bool allowDebug = false;               // "AllowDebug": 0 or 1
};

struct SitefindSettingsRead {
  std::optional<SitefindSettings> settings;  // empty on a settings error
  std::string error;                         // the key or "settings file" the error page names
};

// Interprets what the settings reader found: an AllowDebug other than 0 or 1 is an error.
SitefindSettingsRead InterpretSettings(const toolkit::SettingsRead& read);

// Reads SITEFIND_SETTINGS, else sitefind.ini beside the executable (absent: every default).
SitefindSettingsRead ReadSitefindSettings();

}  // namespace sitefind

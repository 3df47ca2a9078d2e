// formpost's settings: the values that must equal those of the tool that writes the password
// file. Read from the file named by FORMPOST_SETTINGS, else formpost.ini beside the executable
// (optional); every key has a default.
#pragma once

#include <optional>
#include <string>

#include "formpost/cipher_tables.h"
#include "formpost/password_hash.h"
#include "toolkit/request_limits.h"
#include "toolkit/settings.h"

namespace formpost {

struct FormpostSettings {
  std::string cipherKeyText = "Harbor Tinsel Quartz Plumes";  // only the first 8 bytes count
  std::string legacyPassphrase = "Brennicor";
  std::u16string hashSuffix = u"BN";
  HashConstants hash;
  CipherTables tables = PublishedTables();  // unless CipherTables names a tables file
  toolkit::RequestLimits requestLimits;     // MaxRequestBytes, MaxFields
};

// Checks the values that the file sets and fills in the defaults. A settings error names the key
// at fault, or "settings file" / "CipherTables file".
toolkit::SettingsRead<FormpostSettings> ResolveSettings(const toolkit::Settings& file);

// Reads and checks the settings of this process.
toolkit::SettingsRead<FormpostSettings> ReadFormpostSettings();

}  // namespace formpost

// The settings files of the programs and tools (formpost.ini, sitefind.ini).
//
// UTF-8 lines "Key=Value"; blank lines and lines starting with '#' or ';' are ignored; keys are
// case-sensitive; the value is the rest of the line after the first '=' (a trailing CR is
// dropped; nothing else is trimmed).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace toolkit {

struct Settings {
  std::map<std::string, std::string, std::less<>> values;  // only the keys the file sets

  // The value of the key, or `fallback` when the file does not set it.
  std::string Get(std::string_view key, std::string_view fallback) const;
};

// What reading settings gave: the settings file's lines (`Settings`) or a program's values made
// from them. On a settings error `settings` is empty and `error` is what the error page names:
// the key at fault, or the file that cannot be read ("settings file"); never a value.
template <class Values = Settings>
struct SettingsRead {
  std::optional<Values> settings;
  std::string error;
};

// A number setting: decimal or "0x" hexadecimal, unsigned 32-bit; nothing else (no sign, no
// blank, no digit beyond the base).
std::optional<std::uint32_t> ParseSettingNumber(std::string_view text);

// Parses settings text; an unknown key names the key (the line's text before '=') as the error,
// a line without '=' gives "settings file" (it may be a value, which is never shown).
SettingsRead<> ParseSettings(std::string_view text, std::span<const std::string_view> knownKeys);

// Reads `fileName` from the first of `folders` (each ending in a separator) that holds it. A
// file that is there but cannot be read is a settings error; when no folder holds it, every
// default applies.
SettingsRead<> ReadSettingsFile(std::u16string_view fileName,
                                std::span<const std::u16string> folders,
                                std::span<const std::string_view> knownKeys);

// Reads the settings: the file named by the environment variable `variable` when it is set (it
// must exist), else `fileName` in the executable's folder, else in the installed settings folder
// (/etc/site-cgi/ on POSIX); both optional: absent means every default applies.
SettingsRead<> ReadSettings(std::string_view variable, std::u16string_view fileName,
                            std::span<const std::string_view> knownKeys);

}  // namespace toolkit

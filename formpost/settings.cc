/*
 * Turns a settings file into checked FormpostSettings, or into the name of what is at fault.
 * ReadFormpostSettings fetches the key values and hands them to ResolveSettings, which starts from
 * the struct's defaults and replaces them key by key. Each failed check returns at once without
 * settings, so a caller never gets a half-filled result.
 */
#include "formpost/settings.h"

#include <array>
#include <string_view>

#include "platform/platform.h"
#include "platform/unicode.h"

namespace formpost {
namespace {

constexpr std::string_view kCipherKeyText = "CipherKeyText";
constexpr std::string_view kLegacyPassphrase = "LegacyPassphrase";
constexpr std::string_view kHashSuffix = "HashSuffix";
constexpr std::string_view kHashInitial = "PasswordHashInitial";
constexpr std::string_view kHashMultiplier = "PasswordHashMultiplier";
constexpr std::string_view kHashUnitMultiplier = "PasswordHashUnitMultiplier";
constexpr std::string_view kHashOffset = "PasswordHashOffset";
constexpr std::string_view kCipherTables = "CipherTables";

// The length is written out, so a new key needs a higher count as well as its entry.
constexpr std::array<std::string_view, 10> kKeys = {
    kCipherKeyText,        kLegacyPassphrase, kHashSuffix,
    kHashInitial,          kHashMultiplier,   kHashUnitMultiplier,
    kHashOffset,           kCipherTables,     toolkit::kMaxRequestBytesKey,
    toolkit::kMaxFieldsKey};

constexpr std::size_t kShortestKeyText = 8;

bool IsHashSuffix(std::string_view text) {
  // The size test comes first to keep both index accesses in range: "BN" passes, "bn" and "BNX" do
  // not.
  return text.size() == 2 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'A' && text[1] <= 'Z';
}

struct Resolver {
  const toolkit::Settings& file;
  std::string error;

  // Sets `target` from the key when the file sets it; names the key on a bad number.
  void Number(std::string_view key, std::uint32_t& target) {
    const auto found = file.values.find(key);
    // An absent key leaves the default in the target. After the first bad number later keys are
    // not looked at, so the error keeps naming the first one.
    if (found == file.values.end() || !error.empty()) return;
    if (const auto number = toolkit::ParseSettingNumber(found->second)) {
      target = *number;
    } else {
      error = key;
    }
  }
};

}  // namespace

toolkit::SettingsRead<FormpostSettings> ResolveSettings(const toolkit::Settings& file) {
  FormpostSettings settings;
  settings.cipherKeyText = file.Get(kCipherKeyText, settings.cipherKeyText);
  if (settings.cipherKeyText.size() < kShortestKeyText)
    return {std::nullopt, std::string(kCipherKeyText)};
  settings.legacyPassphrase = file.Get(kLegacyPassphrase, settings.legacyPassphrase);

  // This default takes effect rather than the struct's, because hashSuffix is overwritten below in
  // every case.
  const std::string suffix = file.Get(kHashSuffix, "BN");
  if (!IsHashSuffix(suffix)) return {std::nullopt, std::string(kHashSuffix)};
  settings.hashSuffix = platform::Widen(suffix);

  Resolver numbers{file, {}};
  numbers.Number(kHashInitial, settings.hash.initial);
  numbers.Number(kHashMultiplier, settings.hash.multiplier);
  numbers.Number(kHashUnitMultiplier, settings.hash.unitMultiplier);
  numbers.Number(kHashOffset, settings.hash.offset);
  // One check serves all four numbers: with a bad multiplier and a bad offset,
  // PasswordHashMultiplier is reported.
  if (!numbers.error.empty()) return {std::nullopt, numbers.error};
  const toolkit::RequestLimitsRead limits = toolkit::ReadRequestLimits(file);
  if (!limits.limits) return {std::nullopt, limits.error};
  settings.requestLimits = *limits.limits;

  const std::string tablesPath = file.Get(kCipherTables, "");
  // Without a path the published tables stay. A file that cannot be read and one that does not
  // parse give different errors.
  if (!tablesPath.empty()) {
    const platform::FileRead read = platform::ReadWholeFile(platform::Utf8ToUtf16(tablesPath));
    if (!read.ok()) return {std::nullopt, "CipherTables file"};
    const std::optional<CipherTables> tables = ParseTablesText(read.bytes);
    if (!tables) return {std::nullopt, std::string(kCipherTables)};
    settings.tables = *tables;
  }
  return {std::move(settings), {}};
}

toolkit::SettingsRead<FormpostSettings> ReadFormpostSettings() {
  const toolkit::SettingsRead<> read =
      toolkit::ReadSettings("FORMPOST_SETTINGS", u"formpost.ini", kKeys);
  if (!read.settings) return {std::nullopt, read.error};
  return ResolveSettings(*read.settings);
}

}  // namespace formpost

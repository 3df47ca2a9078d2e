#include "toolkit/settings.h"

#include <algorithm>
#include <vector>

#include "platform/platform.h"

namespace toolkit {
namespace {

constexpr std::string_view kSettingsFileError = "settings file";

bool IsBlank(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

SettingsRead<> Failure(std::string_view what) { return {std::nullopt, std::string(what)}; }

int DigitValue(char c, unsigned base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

}  // namespace

std::optional<std::uint32_t> ParseSettingNumber(std::string_view text) {
  unsigned base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    const int digit = DigitValue(c, base);
    if (digit < 0) return std::nullopt;
    value = value * base + static_cast<unsigned>(digit);
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::string Settings::Get(std::string_view key, std::string_view fallback) const {
  const auto found = values.find(key);
  return found != values.end() ? found->second : std::string(fallback);
}

SettingsRead<> ParseSettings(std::string_view text, std::span<const std::string_view> knownKeys) {
  // A file saved by an editor that marks UTF-8 reads as if unmarked.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

  Settings settings;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (IsBlank(line) || line.front() == '#' || line.front() == ';') continue;

    const std::size_t equals = line.find('=');
    // A line without '=' may be a value pasted on its own: the error page never shows it.
    if (equals == std::string_view::npos) return Failure(kSettingsFileError);
    const std::string_view key = line.substr(0, equals);
    if (std::find(knownKeys.begin(), knownKeys.end(), key) == knownKeys.end()) return Failure(key);
    settings.values.insert_or_assign(std::string(key), std::string(line.substr(equals + 1)));
  }
  return {std::move(settings), {}};
}

SettingsRead<> ReadSettingsFile(std::u16string_view fileName,
                                std::span<const std::u16string> folders,
                                std::span<const std::string_view> knownKeys) {
  for (const std::u16string& folder : folders) {
    const platform::FileRead read = platform::ReadWholeFile(folder + std::u16string(fileName));
    if (read.ok()) return ParseSettings(read.bytes, knownKeys);
    // Only a file that is not there lets the next folder speak; one that cannot be read (no
    // access, a folder in its place) must not be passed over for another's values.
    if (read.status != platform::FileRead::Status::kNotFound) return Failure(kSettingsFileError);
  }
  return {Settings{}, {}};
}

SettingsRead<> ReadSettings(std::string_view variable, std::u16string_view fileName,
                            std::span<const std::string_view> knownKeys) {
  // A file named by the variable must be there. The variable is the process's own: in the
  // FastCGI mode no request chooses the settings file.
  if (const auto named = platform::StartEnvironment().GetWide(variable)) {
    const platform::FileRead read = platform::ReadWholeFile(*named);
    if (!read.ok()) return Failure(kSettingsFileError);
    return ParseSettings(read.bytes, knownKeys);
  }

  // Beside the executable first, so a copied deployment carries its own; then the packaged place.
  std::vector<std::u16string> folders;
  for (auto folder : {platform::ExecutableFolder(), platform::InstalledSettingsFolder()}) {
    if (folder) folders.push_back(std::move(*folder));
  }
  return ReadSettingsFile(fileName, folders, knownKeys);
}

}  // namespace toolkit

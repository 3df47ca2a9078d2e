/*
 * Answers every lookup from one vector of name and value pairs, scanned from the front, so order
 * is kept and names match by exact bytes, case included. The wide calls build on the narrow ones
 * and convert their results from UTF-8. If the list was built with a name twice, GetNarrow and Set
 * use the first, while UpperCaseValue and Unset act on every one.
 */
#include "platform/listed_environment.h"

#include <algorithm>

#include "platform/unicode.h"

namespace platform {

std::optional<std::string> ListedEnvironment::GetNarrow(std::string_view name) const {
  for (const auto& [key, value] : variables_) {
    if (key == name) return value;
  }
  return std::nullopt;
}

std::optional<std::u16string> ListedEnvironment::GetWide(std::string_view name) const {
  if (auto value = GetNarrow(name)) return Utf8ToUtf16(*value);
  return std::nullopt;
}

std::vector<std::string> ListedEnvironment::EntriesNarrow() const {
  std::vector<std::string> entries;
  for (const auto& [key, value] : variables_) entries.push_back(key + "=" + value);
  return entries;
}

std::vector<std::u16string> ListedEnvironment::EntriesWide() const {
  std::vector<std::u16string> entries;
  for (const std::string& entry : EntriesNarrow()) {
    entries.push_back(Utf8ToUtf16(entry));
  }
  return entries;
}

void ListedEnvironment::UpperCaseValue(std::string_view name) {
  for (auto& [key, value] : variables_) {
    if (key != name) continue;
    for (char& c : value) {
      // Only ASCII letters change, so the bytes of a multi-byte UTF-8 character stay intact.
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
}

void ListedEnvironment::Set(std::string_view name, std::string_view value) {
  for (auto& [key, current] : variables_) {
    if (key == name) {
      current = value;
      return;
    }
  }
  variables_.emplace_back(name, value);
}

void ListedEnvironment::Unset(std::string_view name) {
  std::erase_if(variables_, [name](const auto& variable) { return variable.first == name; });
}

}  // namespace platform

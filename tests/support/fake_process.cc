#include "tests/support/fake_process.h"

#include <algorithm>

#include "platform/unicode.h"

namespace cgitest {

FakeEnvironment::FakeEnvironment(Variables variables) : variables_(std::move(variables)) {}

std::optional<std::string> FakeEnvironment::GetNarrow(std::string_view name) const {
  for (const auto& [key, value] : variables_) {
    if (key == name) return value;
  }
  return std::nullopt;
}

std::optional<std::u16string> FakeEnvironment::GetWide(std::string_view name) const {
  if (auto value = GetNarrow(name)) return platform::Utf8ToUtf16(*value);
  return std::nullopt;
}

std::vector<std::string> FakeEnvironment::EntriesNarrow() const {
  std::vector<std::string> entries;
  for (const auto& [key, value] : variables_) entries.push_back(key + "=" + value);
  return entries;
}

std::vector<std::u16string> FakeEnvironment::EntriesWide() const {
  std::vector<std::u16string> entries;
  for (const std::string& entry : EntriesNarrow()) {
    entries.push_back(platform::Utf8ToUtf16(entry));
  }
  return entries;
}

void FakeEnvironment::UpperCaseValue(std::string_view name) {
  for (auto& [key, value] : variables_) {
    if (key != name) continue;
    for (char& c : value) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
}

void FakeEnvironment::Set(std::string_view name, std::string_view value) {
  for (auto& [key, current] : variables_) {
    if (key == name) {
      current = value;
      return;
    }
  }
  variables_.emplace_back(name, value);
}

void FakeEnvironment::Unset(std::string_view name) {
  std::erase_if(variables_, [name](const auto& variable) { return variable.first == name; });
}

FakeConsole::FakeConsole(std::string input) : input_(std::move(input)) {}

std::string FakeConsole::ReadInput(std::size_t maxBytes) {
  const std::size_t count = std::min(maxBytes, input_.size() - inputRead_);
  std::string bytes = input_.substr(inputRead_, count);
  inputRead_ += count;
  return bytes;
}

void FakeConsole::WriteOutput(std::string_view bytes) {
  output_.append(bytes);
  ++writeCount_;
}

FakeProcess::FakeProcess(Variables variables, std::string input)
    : environment_(std::move(variables)),
      console_(std::move(input)),
      scope_(environment_, console_) {}

}  // namespace cgitest

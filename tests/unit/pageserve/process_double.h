// A stand-in for the process's environment and console: the variables a test sets, and every
// byte written to standard output.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/unicode.h"

namespace pageserve_test {

// The variables are kept once, as UTF-8, and the wide calls convert what the narrow ones return,
// so both forms give the same values and an unset name is nullopt in either.
class FakeEnvironment : public platform::Environment {
 public:
  explicit FakeEnvironment(std::map<std::string, std::string> variables)
      : variables_(std::move(variables)) {}

  std::optional<std::u16string> GetWide(std::string_view name) const override {
    auto narrow = GetNarrow(name);
    if (!narrow) return std::nullopt;
    return platform::Utf8ToUtf16(*narrow);
  }
  std::optional<std::string> GetNarrow(std::string_view name) const override {
    auto found = variables_.find(std::string(name));
    if (found == variables_.end()) return std::nullopt;
    return found->second;
  }
  std::vector<std::u16string> EntriesWide() const override {
    std::vector<std::u16string> entries;
    for (const std::string& entry : EntriesNarrow())
      entries.push_back(platform::Utf8ToUtf16(entry));
    return entries;
  }
  std::vector<std::string> EntriesNarrow() const override {
    std::vector<std::string> entries;
    // The map is ordered by name, so the list has a fixed order however the test gave its
    // variables: QUERY_STRING comes before REQUEST_METHOD.
    for (const auto& [name, value] : variables_) entries.push_back(name + "=" + value);
    return entries;
  }
  void UpperCaseValue(std::string_view name) override {
    auto found = variables_.find(std::string(name));
    if (found == variables_.end()) return;
    // Rewrites the stored value, so later narrow and wide reads both see it. Bytes outside a to z
    // stay, which keeps multi-byte UTF-8 intact.
    for (char& c : found->second) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }

 private:
  std::map<std::string, std::string> variables_;
};

class CapturingConsole : public platform::Console {
 public:
  // The size asked for is ignored and nothing is returned, so a request body reads as empty.
  std::string ReadInput(std::size_t) override { return {}; }
  void WriteOutput(std::string_view bytes) override { output += bytes; }

  std::string output;
};

// A GET request with the query string, its output captured while the object lives.
class FakeProcess {
 public:
  // Without an argument QUERY_STRING is set but empty, so a lookup gives an empty string and not
  // nullopt.
  explicit FakeProcess(std::string query = {})
      : environment_({{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", std::move(query)}}),
        double_(environment_, console_) {}

  const std::string& output() const { return console_.output; }

 private:
  // This member and console_ must stay declared before double_, which is built from them: it is
  // then constructed last and destroyed first.
  FakeEnvironment environment_;
  CapturingConsole console_;
  platform::ScopedProcessDouble double_;
};

}  // namespace pageserve_test

// An environment held as a list of variables rather than the process's own: the variables of
// one request that a long-running program answers, or a test's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace platform {

using Variables = std::vector<std::pair<std::string, std::string>>;

// Exactly the given variables (values as bytes, read as UTF-8 by the wide calls), in order.
class ListedEnvironment final : public Environment {
 public:
  explicit ListedEnvironment(Variables variables = {}) : variables_(std::move(variables)) {}

  std::optional<std::u16string> GetWide(std::string_view name) const override;
  std::optional<std::string> GetNarrow(std::string_view name) const override;
  std::vector<std::u16string> EntriesWide() const override;
  std::vector<std::string> EntriesNarrow() const override;
  void UpperCaseValue(std::string_view name) override;

  // Sets (or adds at the end) a variable; Unset removes it.
  void Set(std::string_view name, std::string_view value);
  void Unset(std::string_view name);

 private:
  Variables variables_;
};

}  // namespace platform

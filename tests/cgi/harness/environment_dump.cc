// Reading the environment dumps of the programs the same way on every platform.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/cgi/harness/harness.h"

namespace cgitest {

// Cuts the dump into lines first and then looks up each variable in turn, which gives the call's
// order. A variable that the dump lacks is skipped.
std::string CallsOwnVariables(std::string_view dump, std::string_view lineEnd,
                              const std::vector<std::pair<std::string, std::string>>& environment) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < dump.size();) {
    const std::size_t end = dump.find(lineEnd, at);
    if (end == std::string_view::npos) return std::string(dump);
    lines.push_back(dump.substr(at, end + lineEnd.size() - at));
    at = end + lineEnd.size();
  }
  std::string kept;
  for (const auto& [name, value] : environment) {
    // The equals sign belongs to the prefix so that HOME does not match a line such as HOMEPATH=x.
    const std::string prefix = name + "=";
    for (std::string_view line : lines) {
      if (line.starts_with(prefix)) {
        kept += line;
        // Each entry takes only the first line that matches.
        break;
      }
    }
  }
  return kept;
}

}  // namespace cgitest

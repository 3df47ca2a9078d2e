#include "pageserve/option_lines.h"

namespace pageserve {
namespace {

constexpr std::size_t kSkippedBytes = 3;

bool IsLineEndPair(char first, char second) {
  return (first == '\r' && second == '\n') || (first == '\n' && second == '\r');
}

}  // namespace

std::vector<OptionLine> ReadOptionLines(std::string_view fileBytes) {
  std::vector<OptionLine> lines;
  if (fileBytes.size() <= kSkippedBytes) return lines;
  std::string_view data = fileBytes.substr(kSkippedBytes);
  data = data.substr(0, data.find('\0'));

  std::string line;
  auto endLine = [&](LineEnd end) {
    if (!line.empty()) lines.push_back({std::move(line), end});
    line.clear();
  };
  for (std::size_t at = 0; at < data.size(); ++at) {
    const char byte = data[at];
    if (at + 1 < data.size() && IsLineEndPair(byte, data[at + 1])) {
      endLine(LineEnd::kPair);
      ++at;
    } else if (byte == '\n') {
      endLine(LineEnd::kLf);
    } else if (byte != '\r') {
      line += byte;
    }
  }
  return lines;
}

}  // namespace pageserve

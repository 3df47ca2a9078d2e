// The option-list reader: the lines of a list file and their option elements, as the user list
// and as an object list, alone and in a group.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pageserve/option_lines.h"
#include "pageserve/option_list.h"

namespace {

void ListAll(std::string_view key, bool grouped, const std::vector<pageserve::OptionLine>& lines) {
  pageserve::OptionList list(key, grouped);
  for (const pageserve::OptionLine& line : lines) {
    const std::string entry = list.Entry(line);
    if (entry.empty() || entry.back() != '\n') std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<pageserve::OptionLine> lines = pageserve::ReadOptionLines(bytes);
  for (const pageserve::OptionLine& line : lines) {
    if (line.text.empty() || line.text.find('\0') != std::string::npos) std::abort();
  }
  ListAll("BNUSERID.OPT", false, lines);
  ListAll("BNUSERID.OPT", true, lines);
  ListAll("Colors", false, lines);
  ListAll("Colors", true, lines);
  return 0;
}

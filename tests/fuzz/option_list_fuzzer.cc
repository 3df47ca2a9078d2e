// The option-list reader: the lines of a list file and their option elements, as the user list
// and as an object list, alone and in a group.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "pageserve/option_lines.h"
#include "pageserve/option_list.h"

namespace {

void ListAll(std::string_view key, bool grouped, std::string_view bytes) {
  pageserve::OptionList list(key, grouped);
  pageserve::OptionLineReader lines(bytes);
  std::string entries;
  while (const std::optional<pageserve::OptionLine> line = lines.Next()) {
    if (line->text.empty() || line->text.find('\0') != std::string_view::npos) std::abort();
    const std::size_t before = entries.size();
    list.AppendEntry(entries, *line);
    if (entries.size() == before || entries.back() != '\n') std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ListAll("BNUSERID.OPT", false, bytes);
  ListAll("BNUSERID.OPT", true, bytes);
  ListAll("Colors", false, bytes);
  ListAll("Colors", true, bytes);
  return 0;
}

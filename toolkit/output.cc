#include "toolkit/output.h"

#include <string>

#include "platform/platform.h"

namespace toolkit {

void WriteText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  for (char c : bytes) {
    // A zero byte (a U+0000 of a wide text, a zero byte of a value) is left out: it would end
    // the line early for a reader of the page and break the script it stands in.
    if (c == '\0') continue;
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  platform::ProcessConsole().WriteOutput(out);
}

void WriteRaw(std::string_view bytes) { platform::ProcessConsole().WriteOutput(bytes); }

}  // namespace toolkit

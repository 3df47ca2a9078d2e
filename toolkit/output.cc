#include "toolkit/output.h"

#include <string>

#include "platform/platform.h"

namespace toolkit {

namespace {

// Appends the run with every zero byte left out (a U+0000 of a wide text, a zero byte of a
// value): it would end the line early for a reader of the page and break the script it stands in.
void AppendWithoutZeros(std::string& out, std::string_view run) {
  for (;;) {
    const std::size_t zero = run.find('\0');
    if (zero == std::string_view::npos) {
      out.append(run);
      return;
    }
    out.append(run.substr(0, zero));
    run.remove_prefix(zero + 1);
  }
}

}  // namespace

void WriteText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  for (;;) {
    const std::size_t lineEnd = bytes.find('\n');
    if (lineEnd == std::string_view::npos) {
      AppendWithoutZeros(out, bytes);
      break;
    }
    AppendWithoutZeros(out, bytes.substr(0, lineEnd));
    out.append("\r\n");
    bytes.remove_prefix(lineEnd + 1);
  }
  platform::ProcessConsole().WriteOutput(out);
}

void WriteRaw(std::string_view bytes) { platform::ProcessConsole().WriteOutput(bytes); }

}  // namespace toolkit

#include "toolkit/output.h"

#include <algorithm>
#include <string>

#include "platform/platform.h"

namespace toolkit {

namespace {

// The text with every zero byte left out (a U+0000 of a wide text, a zero byte of a value): it
// would end the line early for a reader of the page and break the script it stands in.
std::string WithoutZeros(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  std::copy_if(text.begin(), text.end(), std::back_inserter(kept), [](char c) { return c != '\0'; });
  return kept;
}

// The text with every LF as CR LF, copied a line at a time.
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (;;) {
    const std::size_t lineFeed = text.find('\n');
    if (lineFeed == std::string_view::npos) {
      out.append(text);
      return out;
    }
    out.append(text.substr(0, lineFeed));
    out.append("\r\n");
    text.remove_prefix(lineFeed + 1);
  }
}

}  // namespace

void WriteText(std::string_view bytes) {
  if (bytes.find('\0') == std::string_view::npos) {
    platform::ProcessConsole().WriteOutput(WithCrLf(bytes));
  } else {
    platform::ProcessConsole().WriteOutput(WithCrLf(WithoutZeros(bytes)));
  }
}

void WriteRaw(std::string_view bytes) { platform::ProcessConsole().WriteOutput(bytes); }

}  // namespace toolkit

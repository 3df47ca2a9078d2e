#include "toolkit/output.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/platform.h"

namespace toolkit {

namespace {

// Bytes a gathering holds before it leaves without waiting for its step's end.
constexpr std::size_t kGatheredChunk = 64 * 1024;

// Appends the text with every LF as CR LF, a line at a time.
void AppendWithCrLf(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + text.size() / 16);
  for (;;) {
    const std::size_t lineFeed = text.find('\n');
    if (lineFeed == std::string_view::npos) {
      out.append(text);
      return;
    }
    out.append(text.substr(0, lineFeed));
    out.append("\r\n");
    text.remove_prefix(lineFeed + 1);
  }
}

}  // namespace

// Every zero byte is left out (a U+0000 of a wide text, a zero byte of a value would end the
// line early for a reader of the page and break the script it stands in). Texts rarely hold a
// zero byte, so they are searched for one once.
void AppendAsText(std::string& out, std::string_view text) {
  if (text.find('\0') == std::string_view::npos) {
    AppendWithCrLf(out, text);
    return;
  }
  std::string kept;
  kept.reserve(text.size());
  std::copy_if(text.begin(), text.end(), std::back_inserter(kept),
               [](char c) { return c != '\0'; });
  AppendWithCrLf(out, kept);
}

void WriteText(std::string_view bytes) {
  std::string out;
  AppendAsText(out, bytes);
  platform::ProcessConsole().WriteOutput(out);
}

void WriteRaw(std::string_view bytes) { platform::ProcessConsole().WriteOutput(bytes); }

GatheredOutput::~GatheredOutput() {
  try {
    Flush();
  } catch (...) {
    // Out of memory on the way out: the rest of the page is lost, the program goes on.
  }
}

void GatheredOutput::Text(std::string_view bytes) {
  AppendAsText(pending_, bytes);
  FlushWhenFull();
}

void GatheredOutput::Raw(std::string_view bytes) {
  if (bytes.size() >= kGatheredChunk) {
    // Large enough to leave as it stands, without a copy.
    Flush();
    WriteRaw(bytes);
    return;
  }
  pending_.append(bytes);
  FlushWhenFull();
}

void GatheredOutput::Flush() {
  if (pending_.empty()) return;
  platform::ProcessConsole().WriteOutput(pending_);
  pending_.clear();
}

void GatheredOutput::FlushLast() {
  if (pending_.empty()) return;
  platform::ProcessConsole().WriteLastOutput(pending_);
  pending_.clear();
}

void GatheredOutput::FlushWhenFull() {
  if (pending_.size() >= kGatheredChunk) Flush();
}

}  // namespace toolkit

#include "toolkit/chunked_text.h"

#include <algorithm>

#include "platform/unicode.h"
#include "toolkit/escape.h"
#include "toolkit/output.h"

namespace toolkit {
namespace {

// Code units gathered before a write: large enough that a long text leaves in few writes.
constexpr std::size_t kChunkUnits = 32 * 1024;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

void ChunkedText::Append(std::u16string_view text) {
  while (!text.empty()) {
    const std::size_t room = kChunkUnits - std::min(pending_.size(), kChunkUnits);
    const std::size_t taken = std::max<std::size_t>(1, std::min(room, text.size()));
    pending_.append(text.substr(0, taken));
    text.remove_prefix(taken);
    WriteFullChunk();
  }
}

void ChunkedText::AppendScriptEscaped(std::u16string_view text) {
  // An escaped unit is at most six units long, so one slice's escape stays within a chunk.
  constexpr std::size_t kSliceUnits = kChunkUnits / 6;
  for (std::size_t at = 0; at < text.size(); at += kSliceUnits) {
    Append(ScriptEscape(text.substr(at, kSliceUnits)));
  }
}

void ChunkedText::Flush() {
  if (pending_.empty()) return;
  out_.Text(platform::Utf16ToUtf8(pending_));
  pending_.clear();
}

void ChunkedText::WriteFullChunk() {
  if (pending_.size() < kChunkUnits) return;
  if (!IsHighSurrogate(pending_.back())) {
    Flush();
    return;
  }
  const char16_t held = pending_.back();
  pending_.pop_back();
  Flush();
  pending_.push_back(held);
}

}  // namespace toolkit

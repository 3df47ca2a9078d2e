// Text of one step that may be far larger than the request it comes from (the request echoed
// as a script, the prefill calls): it is gathered into chunks and each chunk is handed on as
// text to the step's output once full, so neither the whole text nor a whole escaped value is
// ever held.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/output.h"

namespace toolkit {

class ChunkedText {
 public:
  explicit ChunkedText(GatheredOutput& out) : out_(out) {}
  ChunkedText(const ChunkedText&) = delete;
  ChunkedText& operator=(const ChunkedText&) = delete;

  void Append(std::u16string_view text);
  // Appends ScriptEscape of the text, a slice at a time (the escape treats each code unit on
  // its own, so slicing changes nothing).
  void AppendScriptEscaped(std::u16string_view text);
  // Hands what is gathered on to the output. Whatever is not flushed when the object goes is
  // dropped.
  void Flush();

 private:
  // Writes the gathered text when it has reached a chunk, but never a high surrogate without
  // the low one that may follow.
  void WriteFullChunk();

  GatheredOutput& out_;
  std::u16string pending_;
};

}  // namespace toolkit

// The lines of an option-list file.
//
// The first three bytes are skipped (a UTF-8 byte-order mark stands there); the data ends at the
// end of the file or at its first NUL byte. A CR LF or LF CR pair ends a line (pair style), an
// LF on its own ends a line (LF style), a CR on its own is dropped. Empty lines and a last line
// without a line end are not lines of the list.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pageserve {

enum class LineEnd { kPair, kLf };

struct OptionLine {
  std::string_view text;
  LineEnd end = LineEnd::kPair;

  friend bool operator==(const OptionLine&, const OptionLine&) = default;
};

// Reads the lines of the file's bytes one at a time, in file order. A line's text is a view
// into the file's bytes or, when a lone CR was dropped from it, into the reader's own copy; it
// stays valid until the next call of Next.
class OptionLineReader {
 public:
  explicit OptionLineReader(std::string_view fileBytes);

  // The next line; empty optional when there is none.
  std::optional<OptionLine> Next();

 private:
  std::string_view data_;
  std::size_t at_ = 0;
  std::string joined_;  // a line with lone CRs dropped, put together from its pieces
};

}  // namespace pageserve

// The lines of an option-list file.
//
// The first three bytes are skipped (a UTF-8 byte-order mark stands there); the data ends at the
// end of the file or at its first NUL byte. A CR LF or LF CR pair ends a line (pair style), an
// LF on its own ends a line (LF style), a CR on its own is dropped. Empty lines and a last line
// without a line end are not lines of the list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pageserve {

enum class LineEnd { kPair, kLf };

struct OptionLine {
  std::string text;
  LineEnd end = LineEnd::kPair;

  friend bool operator==(const OptionLine&, const OptionLine&) = default;
};

std::vector<OptionLine> ReadOptionLines(std::string_view fileBytes);

}  // namespace pageserve

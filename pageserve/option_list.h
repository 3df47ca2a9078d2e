// Option lists: the entries of an option-list file written as HTML option elements.
//
// The user list ("BNUSERID.OPT") lists user identifiers; every other list lists named objects,
// each value carrying a bracketed suffix with the object's category (or the list's key) and
// identifier. Lists of a group get a caption entry and indented entries.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pageserve/option_lines.h"
#include "toolkit/output.h"

namespace pageserve {

// Turns the lines of one option-list file into option elements, in file order.
class OptionList {
 public:
  OptionList(std::string_view listKey, bool grouped);

  // The caption entry of a list in a group (no line end after it), when it has one.
  const std::optional<std::string>& caption() const { return caption_; }

  // Appends the option element of one line to `out` in the form in which text leaves: its LF
  // as CR LF, no zero byte (a line's text holds neither an LF nor a zero byte, and the list's
  // key is taken in that form). An object line holding a '$' sets the suffix that later lines
  // without one carry on.
  void AppendEntry(std::string& out, const OptionLine& line);

 private:
  void AppendUserEntry(std::string& out, const OptionLine& line) const;
  void AppendObjectEntry(std::string& out, const OptionLine& line);

  bool userList_ = false;
  bool grouped_ = false;
  std::string key_;     // in the form in which text leaves
  std::string suffix_;  // in the form in which text leaves
  std::optional<std::string> caption_;
};

// Writes the caption (when due), then reads the file and writes one entry per line, all as
// text to `out`, which has left before the file is read; the entries are made in place in
// what `out` gathers. A file that cannot be opened or sized
// lists nothing and reports nothing.
void WriteOptionList(std::u16string_view path, std::string_view listKey, bool grouped,
                     toolkit::GatheredOutput& out);

}  // namespace pageserve

// Reading back the posted-form files that formpost writes into a site's update folder.
//
// A posted-form file is UTF-16LE after the mark FF FE: one entry per field, each written as
// "<HTML_INPUT>", the entry and "</HTML_INPUT>" followed by LF and CR. An entry is the field's
// name, "=" and its value in double quotes, with backslashes doubled, double quotes escaped by a
// backslash and the "<" of any entry tag inside written "&lt;". Two entries are written as
// they are: the password field's (its stored password form) and the last one, the poster's
// host ("REMOTE_HOST=" and the host, without quotes).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bnforms {

struct PostedField {
  std::u16string name;
  std::u16string value;
  friend bool operator==(const PostedField&, const PostedField&) = default;
};

// The text as the poster sent it: "&lt;" before an entry tag (any letter case) back to "<",
// then "\\" to "\" and "\"" to """. (A poster's own "&lt;HTML_INPUT>" reads as "<HTML_INPUT>"
// too: the file does not tell the two apart.)
std::u16string UnescapeEntryText(std::u16string_view text);

// The field that an entry stands for; `last` marks the file's last entry (the host's).
PostedField FieldOfEntry(std::u16string_view entry, bool last);

// The fields of a file in file order, the host's last; empty optional when the bytes are not a
// posted-form file (no mark, an odd length, a U+0000, or text outside the entries).
std::optional<std::vector<PostedField>> ReadPostedForm(std::string_view bytes);

}  // namespace bnforms

// The password file as lines that can be changed one by one and written back with every other
// line exactly as it was.
//
// A password file is UTF-16LE: an optional byte-order mark, then lines of a user id, a tab and a
// stored password text, each ended by LF or CR LF (the last line may lack its end). Blank lines
// are allowed and kept. Anything else is not a password file: an odd number of bytes, a code
// unit U+0000 (formpost would stop reading there and miss every later line), a surrogate that
// is not part of a pair, or a line that is not blank and holds no tab.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bnpasswd {

struct PasswordLine {
  std::u16string text;  // without its line end
  std::u16string end;   // u"\n", u"\r\n", or empty for a last line without one
};

struct PasswordLines {
  std::vector<PasswordLine> lines;
};

// The lines of the file's bytes; empty optional when they are not a password file.
std::optional<PasswordLines> ParsePasswordLines(std::string_view bytes);

// True when the bytes hold nothing, or only a byte-order mark.
bool IsEmptyFile(std::string_view bytes);

// The user ids of the file in order, each once.
std::vector<std::u16string> UserIds(const PasswordLines& file);

// The user's first line gets the new stored text (its line end stays) and the user's later
// lines go, so that no old password of the user still counts. A user without a line is added
// at the end, with the file's line-end style. Returns true when the user had a line.
bool SetUser(PasswordLines& file, std::u16string_view userId, std::u16string_view stored);

// Removes every line of the user; returns true when there was one.
bool RemoveUser(PasswordLines& file, std::u16string_view userId);

// The line end of new lines: that of the file's first ended line, CR LF when none has one.
std::u16string LineEndStyle(const PasswordLines& file);

// The bytes to write: the byte-order mark FF FE, then every line and its end in UTF-16LE.
std::string FileBytes(const PasswordLines& file);

}  // namespace bnpasswd

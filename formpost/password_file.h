// The password file "Passwrd": UTF-16LE lines of a user id, a tab and a stored password text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace formpost {

// The stored texts of the user's lines, in file order. The content is UTF-16LE (a leading
// U+FEFF skipped, ending at the first U+0000); lines end at LF, a CR before the LF belongs to
// the line end; only lines that begin with the whole user id and a tab count.
std::vector<std::u16string> StoredTextsOf(std::string_view fileBytes, std::u16string_view userId);

// What reading the password file gave.
struct PasswordFileRead {
  enum class Status { kRead, kMissing, kUnusable };  // unusable: there, but not readable or sized
  Status status = Status::kMissing;
  std::string bytes;
};

// Reads "Passwrd" from the directory (a separator is put after it), else from the working
// directory.
PasswordFileRead ReadPasswordFile(std::u16string_view directory);

// Reads "Passwrd" (any letter case) from the directory only; `path` is the file looked at.
struct PasswordFileAt {
  PasswordFileRead read;
  std::u16string path;
  std::uint32_t error = 0;  // the platform's code when it is not read
};
PasswordFileAt ReadPasswordFileIn(std::u16string_view directory);

}  // namespace formpost

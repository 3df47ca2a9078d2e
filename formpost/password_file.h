// The password file "Passwrd": UTF-16LE lines of a user id, a tab and a stored password text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace formpost {

// The stored texts of the user's lines, in file order. The content is UTF-16LE (a leading
// U+FEFF skipped, ending at the first U+0000); lines end at LF, a CR before the LF belongs to
// the line end; only lines that begin with the whole user id and a tab count.
std::vector<std::u16string> StoredTextsOf(std::string_view fileBytes, std::u16string_view userId);

// Reads "Passwrd" from the directory (a separator is put after it), else, when it is not found
// there, from the working directory. Only a file that is not found in either means "no password
// file"; one that is there but cannot be read refuses every poster, so a file the server may
// not read does not open the site.
platform::FileRead ReadPasswordFile(std::u16string_view directory);

}  // namespace formpost

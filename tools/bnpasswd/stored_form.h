// The stored text of a password in the form chosen with -f.
#pragma once

#include <string>
#include <string_view>

#include "formpost/passwords.h"
#include "tools/bnpasswd/command_line.h"

namespace bnpasswd {

// Salted: the hash of the password followed by the hash suffix; plain: the hash of the
// password; e2: a new e2 text of it. All made by formpost's own password code.
std::u16string StoredText(StoredForm form, std::u16string_view password,
                          const formpost::Passwords& passwords);

}  // namespace bnpasswd

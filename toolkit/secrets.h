// Environment dumps never show a secret.
#pragma once

#include <string>
#include <string_view>

namespace toolkit {

// An environment entry ("NAME=value") as a dump may show it: the value of a variable whose name
// holds PASS, PWD, SECRET, TOKEN, KEY, CREDENTIAL, COOKIE, SESSION or AUTHORIZATION (any letter
// case) becomes "********"; in other values the password of an address's user part
// ("scheme://user:password@host") becomes "********"; in QUERY_STRING, and in the query part
// (after the first '?') of any other value, the value of every field whose decoded name is
// BNPASSWORD becomes "********".
std::u16string MaskSecrets(std::u16string_view entry);
std::string MaskSecrets(std::string_view entry);

}  // namespace toolkit

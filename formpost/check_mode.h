// The command-line check mode: other server-side scripts ask whether a password is right.
//   ASPREQUEST <user id> <password> <folder of the password file>
//   ASPREQUESTVALIDATE <user id, unused> <password> <stored password text>
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formpost/passwords.h"
#include "platform/platform.h"

namespace formpost {

// True when the program's arguments select the check mode: exactly four, and not a web request
// whose query string the web server turned into them. Servers pass a query string that holds no
// '=' as command-line arguments (its words between '+', percent-decoded), so with REQUEST_METHOD
// set and such a QUERY_STRING the arguments are the visitor's and the run is a CGI request.
bool IsCheckModeStart(const std::vector<std::u16string>& arguments,
                      const platform::Environment& environment);

// The answer to the question the four arguments ask; empty optional for an unknown keyword.
// For ASPREQUEST a missing password file refuses.
std::optional<bool> AnswerCheck(const std::vector<std::u16string>& arguments,
                                const Passwords& passwords);

// Writes "OK" or "NOT OK" (no line end), or nothing for an unknown keyword.
void WriteCheckAnswer(std::optional<bool> answer);

// The keyword is known: a settings error answers "NOT OK" to it.
bool IsCheckKeyword(const std::u16string& keyword);

}  // namespace formpost

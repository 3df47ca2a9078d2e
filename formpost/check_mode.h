// The command-line check mode: other server-side scripts ask whether a password is right.
//   ASPREQUEST <user id> <password> <folder of the password file>
//   ASPREQUESTVALIDATE <user id, unused> <password> <stored password text>
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formpost/passwords.h"

namespace formpost {

// True when the program's arguments select the check mode (exactly four).
bool IsCheckModeStart(const std::vector<std::u16string>& arguments);

// The answer to the question the four arguments ask; empty optional for an unknown keyword.
// ASPREQUEST sets the check mode's flag first, so a missing password file refuses.
std::optional<bool> AnswerCheck(const std::vector<std::u16string>& arguments,
                                const Passwords& passwords);

// Writes "OK" or "NOT OK" (no line end), or nothing for an unknown keyword.
void WriteCheckAnswer(std::optional<bool> answer);

// The keyword is known: a settings error answers "NOT OK" to it.
bool IsCheckKeyword(const std::u16string& keyword);

}  // namespace formpost

// The four things bnpasswd does with a password file.
#pragma once

#include <string>

#include "formpost/passwords.h"
#include "tools/bnpasswd/command_line.h"
#include "tools/bnpasswd/exit_codes.h"

namespace bnpasswd {

// How an action ended, and what to tell the administrator on standard error (may be empty).
struct Outcome {
  Exit exit = Exit::kDone;
  std::u16string message;
};

// Adds the user or gives them a new password (-c creates the file). The file is changed under
// its lock file (FILE.lock), so concurrent runs take turns and none loses another's change.
Outcome SetPassword(Command& command, const formpost::Passwords& passwords);

// Removes every line of the user, under the lock file.
Outcome DeleteUser(const Command& command);

// Answers OK or NOT OK on standard output as formpost's check mode does for the file's folder.
Outcome VerifyPassword(Command& command, const formpost::Passwords& passwords);

// Writes the user ids, one a line, on standard output.
Outcome ListUsers(const Command& command);

}  // namespace bnpasswd

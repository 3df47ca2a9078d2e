// Where the typed password comes from: the terminal without echo, standard input or the
// command line. The text read is the caller's to wipe.
#pragma once

#include <optional>
#include <string>

#include "tools/bnpasswd/command_line.h"
#include "tools/bnpasswd/exit_codes.h"

namespace bnpasswd {

struct PasswordRead {
  std::optional<std::u16string> password;
  Exit failure = Exit::kDone;  // when there is no password
  std::u16string error;
};

// A new password: asked for twice at the terminal (the two must agree), or the first line of
// standard input, or the command line's.
PasswordRead ReadNewPassword(Command& command);

// A password to check: asked for once at the terminal, or from standard input or the command
// line.
PasswordRead ReadPasswordToCheck(Command& command);

// The first line of standard input without its line end (LF or CR LF); all of it when it holds
// no LF. Nothing beyond the line is read.
std::u16string ReadInputLine();

}  // namespace bnpasswd

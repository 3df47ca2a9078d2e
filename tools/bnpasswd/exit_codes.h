// The exit statuses of bnpasswd, as administrators of web-server password files know them.
#pragma once

namespace bnpasswd {

enum class Exit : int {
  kDone = 0,
  kFileProblem = 1,         // the file (or standard input) cannot be read or written
  kUsage = 2,               // the command line is wrong
  kVerificationFailed = 3,  // the password is not the user's, or the two typed ones differ
  kTooLong = 5,             // a user id or password of more than 255 code units
  kIllegalUserId = 6,       // a user id that is empty or holds a tab, CR, LF or U+0000
  kNotPasswordFile = 7,     // the file's content is not a password file
};

}  // namespace bnpasswd

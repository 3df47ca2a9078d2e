// Makes the example site's password file "Passwrd" with the project's own password code.
#pragma once

#include <string>

#include "formpost/settings.h"

namespace sitedemo {

// The file's bytes: UTF-16LE with a byte-order mark, one "user id TAB stored text" line per
// demo user, CR LF line ends. The e2 text differs from call to call (random filler).
std::string DemoPasswordFile(const formpost::FormpostSettings& settings);

}  // namespace sitedemo

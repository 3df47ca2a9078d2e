// bnsite init: lays out a new site folder that is closed by default. Nothing that exists is
// ever replaced.
#pragma once

#include "tools/bnsite/command_line.h"
#include "tools/bnsite/findings.h"

namespace bnsite {

// Makes the site folder (when missing) and in it: BRENNICOR.SEC allowing the --allow servers
// (else the machine's host name), an empty Passwrd (no poster is accepted until users are
// added), htmlpath with --html, an empty validusers.txt with --users, and BN_HTML_UPDATE that
// only --owner may write. An entry that exists under any letter case is kept and reported.
Report InitSite(const Command& command);

}  // namespace bnsite

// The texts bnsite shows about its own use.
#include "tools/bnsite/command_line.h"

namespace bnsite {

// main.cc writes this to standard error, after a line with the reason the command line was
// refused, and exits with 2. It ends with its own LF because nothing is written after it.
const char16_t kUsageText[] =
    u"usage: bnsite init DIR [--allow SERVER]... [--html FOLDER] [--users] [--owner USER]\n"
    u"       bnsite check DIR [--server NAME] [--web-user USER]\n"
    u"       bnsite -h | --help | --version\n";

// Goes to standard output with exit status 0. The text repeats facts held elsewhere and must
// change together with them: the names and modes in site_init.cc, the labels of LabelOf and the
// exit codes in main.cc. Report::Failed counts kept entries, so a second init on a finished folder
// exits with 1 even though each entry is already in place.
const char16_t kHelpText[] =
    u"bnsite - lay out a site folder for formpost, pageserve and sitefind, and check one\n"
    u"\n"
    u"usage: bnsite init DIR [--allow SERVER]... [--html FOLDER] [--users] [--owner USER]\n"
    u"       bnsite check DIR [--server NAME] [--web-user USER]\n"
    u"\n"
    u"init makes DIR (when missing) and in it, never replacing anything that exists:\n"
    u"  BRENNICOR.SEC   the allow-list: one SERVER=NAME; line per --allow (default: this\n"
    u"                  machine's host name, and a warning says so)\n"
    u"  Passwrd         the password file, without users: every poster is refused until users\n"
    u"                  are added with bnpasswd (mode 0640, the group of --owner)\n"
    u"  htmlpath        with --html: names the HTML folder of the site's pages\n"
    u"  validusers.txt  with --users: an empty valid-users list\n"
    u"  BN_HTML_UPDATE  the update folder, writable by --owner only (mode 0700; needs root)\n"
    u"  --web-user USER is the same as --owner USER.\n"
    u"\n"
    u"check says what each program will see in DIR, read with the programs' own code, one line\n"
    u"per finding: \"bnsite: ok: ...\", \"bnsite: warning: ...\" or \"bnsite: error: ...\".\n"
    u"  --server NAME    whether a request with SERVER_NAME NAME passes the allow-list\n"
    u"  --web-user USER  whether that account may read the lists and write the update folder\n"
    u"\n"
    u"init writes \"made\", \"kept\" (an entry exists and is left as it is), \"warning\" and\n"
    u"\"error\" lines.\n"
    u"\n"
    u"exit status: 0 done (check: no error, warnings allowed), 1 an error found, or something\n"
    u"asked could not be made (kept or error), 2 usage\n";

}  // namespace bnsite

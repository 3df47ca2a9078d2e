// The texts bnpasswd shows about its own use.
#include "tools/bnpasswd/command_line.h"

namespace bnpasswd {

// Written to standard error after the line that says what is wrong. The synopsis lines for
// setting, deleting, verifying and listing stand in kHelpText too, so a new or changed option has
// to be entered in both texts as well as in ReadFlags and CheckCombination.
const char16_t kUsageText[] =
    u"usage: bnpasswd [-c [--force]] [-i | -b] [-f salted|plain|e2] FILE USERID [PASSWORD]\n"
    u"       bnpasswd -D FILE USERID\n"
    u"       bnpasswd -v [-i | -b] FILE USERID [PASSWORD]\n"
    u"       bnpasswd -l FILE\n"
    u"       bnpasswd -h | --help | --version\n";

// Written to standard output before the settings are read, so it can be shown even when they are
// broken. Several statements repeat what other code decides and must change with it: the limit of
// 255 is kLongestValue in actions.cc, the default form e2 is set in Flags, and the exit statuses
// are the values of Exit, which has no 4. Descriptions start at column 15, and continuation lines
// are indented by 14 spaces to match.
const char16_t kHelpText[] =
    u"bnpasswd - manage the site's password file (Passwrd) that formpost reads\n"
    u"\n"
    u"usage: bnpasswd [-c [--force]] [-i | -b] [-f salted|plain|e2] FILE USERID [PASSWORD]\n"
    u"       bnpasswd -D FILE USERID\n"
    u"       bnpasswd -v [-i | -b] FILE USERID [PASSWORD]\n"
    u"       bnpasswd -l FILE\n"
    u"\n"
    u"Adds USERID to FILE with a stored form of the password, or replaces the user's password.\n"
    u"FILE is the password file, or a folder whose Passwrd file is meant.\n"
    u"\n"
    u"  -c          create FILE; refused when it holds anything but a byte-order mark\n"
    u"  --force     with -c: replace a FILE that holds something\n"
    u"  -i          read the password from standard input (its first line, line end removed)\n"
    u"  -b          take the password from the command line. UNSAFE: other users of the\n"
    u"              machine can see it and shells keep it in their history\n"
    u"  -f FORM     the stored form: e2 (default, a fresh e2 text), salted (the hash of the\n"
    u"              password and the hash suffix) or plain (the hash of the password alone)\n"
    u"  -D          delete every line of USERID\n"
    u"  -v          verify the password as formpost's check mode does; FILE must be the file\n"
    u"              formpost reads in its folder. Prints OK or NOT OK\n"
    u"  -l          list the user ids of FILE, one a line\n"
    u"  -h, --help  show this text\n"
    u"  --version   show the version\n"
    u"\n"
    u"Without -i or -b the password is asked for twice at the terminal, without echo (once\n"
    u"with -v). The password is never written anywhere but in its stored form.\n"
    u"User ids are compared exactly, letter case included: Ann and ann are two users.\n"
    u"A FILE that is a link is changed through the link only when it leads to a regular file\n"
    u"owned by the owner of FILE's folder or by you; otherwise nothing is changed.\n"
    u"The settings (cipher key, hash suffix and constants) are formpost's: the file named by\n"
    u"FORMPOST_SETTINGS, else formpost.ini beside the program.\n"
    u"\n"
    u"exit status: 0 done, 1 file problem, 2 usage, 3 verification failed, 5 user id or\n"
    u"password longer than 255 code units, 6 illegal user id, 7 not a password file\n";

}  // namespace bnpasswd

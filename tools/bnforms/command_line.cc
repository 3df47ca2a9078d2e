/*
 * Holds the usage and help texts and turns the arguments into a Command. Arguments are read from
 * left to right: options set flags, the rest are collected, and the collected ones are checked
 * only after the loop. A result carries either a command with an empty error or an error with no
 * command, so a caller can test the optional alone.
 */
#include "tools/bnforms/command_line.h"

#include <algorithm>

#include "platform/platform.h"

namespace bnforms {

const char16_t kUsageText[] =
    u"usage: bnforms [--json] FOLDER [NAME]\n"
    u"       bnforms [--json] FILE\n"
    u"       bnforms -h | --help | --version\n";

const char16_t kHelpText[] =
    u"bnforms - show the posted-form files that wait in a site's update folder\n"
    u"\n"
    u"usage: bnforms FOLDER              list the files, oldest first\n"
    u"       bnforms FOLDER NAME         show one file, one field a line: name = value\n"
    u"       bnforms --json FOLDER       every file as a JSON line, oldest first\n"
    u"       bnforms --json FOLDER NAME  one file as a JSON line\n"
    u"       bnforms [--json] FILE       one file named by its path\n"
    u"\n"
    u"FOLDER is the update folder (BN_HTML_UPDATE) of a site, or a site folder that holds one;\n"
    u"a folder that is neither and holds no posted-form file is reported (exit 1). The files\n"
    u"are the BNC*.tmp ones,\n"
    u"ordered by modification time, then by name. The listing shows each name and its time\n"
    u"(UTC). Values are shown as the poster sent them, with the file's escaping undone; in the\n"
    u"readable form control characters are shown as \\n, \\r, \\t or \\u00XX. A JSON line is\n"
    u"{\"file\":NAME,\"fields\":[{\"name\":...,\"value\":...},...]} and keeps every character.\n"
    u"Nothing is changed or removed.\n"
    u"\n"
    u"exit status: 0 done, 1 folder or file problem, 2 usage\n";

namespace {

bool IsHelp(std::u16string_view argument) { return argument == u"--help" || argument == u"-h"; }

}  // namespace

ParsedCommand ParseCommandLine(const std::vector<std::u16string>& arguments) {
  Command command;
  std::vector<std::u16string> positional;
  for (const std::u16string& argument : arguments) {
    // Help and version end the parsing at once, so later arguments are not checked and FOLDER may
    // be missing. An unknown option placed before them is still an error, since it is met first.
    if (IsHelp(argument) || argument == u"--version") {
      command.help = IsHelp(argument);
      command.version = !command.help;
      return {command, {}};
    }
    // Options may stand before, between or after the positional arguments. A lone "-" and an empty
    // argument count as positional; a folder whose name starts with '-' can be given as "./-name".
    if (argument == u"--json") {
      command.json = true;
    } else if (argument.size() > 1 && argument[0] == u'-') {
      return {{}, u"unknown option " + argument};
    } else {
      positional.push_back(argument);
    }
  }
  if (positional.empty() || positional.size() > 2) return {{}, u"expected FOLDER [NAME]"};
  // FolderPrefix would turn an empty folder into a separator alone, which is the root folder on
  // POSIX.
  if (positional[0].empty()) return {{}, u"FOLDER is empty"};
  command.folder = positional[0];
  if (positional.size() == 2) {
    const std::u16string& name = positional[1];
    // Each of these would name something other than an entry directly in FOLDER: "." is the folder
    // itself, ".." its parent, and a separator leads to another folder.
    if (name.empty() || name == u"." || name == u".." ||
        std::any_of(name.begin(), name.end(), platform::IsSeparator))
      return {{}, u"NAME is a file name of FOLDER, without separators"};
    command.name = name;
  }
  return {command, {}};
}

}  // namespace bnforms

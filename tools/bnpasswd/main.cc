// bnpasswd: adds, changes, deletes, verifies and lists the users of a site's password file,
// writing the stored password forms that formpost accepts.
#include <string>

#include "formpost/passwords.h"
#include "formpost/settings.h"
#include "formpost/wiped_bytes.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "platform/unicode.h"
#include "tools/bnpasswd/actions.h"
#include "tools/bnpasswd/command_line.h"
#include "tools/bnpasswd/exit_codes.h"
#include "tools/common/tool_main.h"
#include "tools/common/version.h"

namespace {

using bnpasswd::Exit;

// Messages go to standard error, so that standard output carries only the answer of -v or the ids
// of -l. An empty message writes nothing, not even the program's name.
int Finish(const bnpasswd::Outcome& outcome) {
  if (!outcome.message.empty()) platform::WriteErrorText(u"bnpasswd: " + outcome.message + u"\n");
  return static_cast<int>(outcome.exit);
}

int Run() {
  bnpasswd::ParsedCommand parsed = bnpasswd::ParseCommandLine(platform::Arguments());
  if (!parsed.command) {
    platform::WriteErrorText(u"bnpasswd: " + parsed.error + u"\n" + bnpasswd::kUsageText);
    return static_cast<int>(Exit::kUsage);
  }
  bnpasswd::Command& command = *parsed.command;
  // Answered before the settings are read, so neither needs a working settings file.
  if (command.action == bnpasswd::Action::kHelp || command.action == bnpasswd::Action::kVersion) {
    platform::ProcessConsole().WriteOutput(platform::Utf16ToUtf8(
        command.action == bnpasswd::Action::kHelp ? bnpasswd::kHelpText
                                                  : tools::VersionLine(u"bnpasswd")));
    return static_cast<int>(Exit::kDone);
  }

  // The same settings as formpost, so that the forms written are the ones formpost accepts.
  const auto settings = formpost::ReadFormpostSettings();
  // This stands before the choice of action, so deleting and listing also end with status 1 when
  // the settings cannot be read, although they take no `passwords`.
  if (!settings.settings) {
    return Finish(
        {Exit::kFileProblem, u"settings error: " + platform::Utf8ToUtf16(settings.error)});
  }
  const formpost::Passwords passwords(*settings.settings);

  bnpasswd::Outcome outcome;
  switch (command.action) {
    case bnpasswd::Action::kSet:
      outcome = bnpasswd::SetPassword(command, passwords);
      break;
    case bnpasswd::Action::kDelete:
      outcome = bnpasswd::DeleteUser(command);
      break;
    case bnpasswd::Action::kVerify:
      outcome = bnpasswd::VerifyPassword(command, passwords);
      break;
    case bnpasswd::Action::kList:
      outcome = bnpasswd::ListUsers(command);
      break;
    // Both have returned above; they are named so that the switch covers every Action.
    case bnpasswd::Action::kHelp:
    case bnpasswd::Action::kVersion:
      break;
  }
  // Clears the password that -b put into the command, whatever Outcome the action gave. It has to
  // stay after the switch, because setting and verifying are handed this same command.
  formpost::Wipe(command.password);
  return Finish(outcome);
}

}  // namespace

int main(int argc, char** argv) {
  return tools::RunTool(argc, argv, u"bnpasswd", Run, static_cast<int>(Exit::kFileProblem));
}

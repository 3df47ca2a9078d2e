// What bnpasswd is asked to do, from its command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bnpasswd {

enum class Action { kSet, kDelete, kVerify, kList, kHelp, kVersion };
enum class PasswordSource { kPrompt, kStandardInput, kArgument };
// The stored text written for a password: the salted hash, the plain hash or an e2 text.
enum class StoredForm { kSalted, kPlain, kE2 };

struct Command {
  Action action = Action::kSet;
  bool create = false;  // -c
  bool force = false;   // --force: -c may replace a file that holds something
  PasswordSource source = PasswordSource::kPrompt;
  StoredForm form = StoredForm::kE2;
  std::u16string file;
  std::u16string userId;
  std::u16string password;  // only with -b
};

struct ParsedCommand {
  std::optional<Command> command;
  std::u16string error;  // why the command line is refused
};

// Options come first (single letters may be grouped, as in "-cb"; "--" ends them), then FILE,
// USERID and, with -b, PASSWORD.
ParsedCommand ParseCommandLine(const std::vector<std::u16string>& arguments);

// The short reminder shown after a usage error, and the full help.
extern const char16_t kUsageText[];
extern const char16_t kHelpText[];

}  // namespace bnpasswd

// What bnsite is asked to do, from its command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bnsite {

enum class Action { kInit, kCheck, kHelp, kVersion };

struct Command {
  Action action = Action::kHelp;
  std::u16string folder;                // the site folder
  std::vector<std::u16string> allow;    // init --allow: the servers of the allow-list
  std::optional<std::u16string> html;   // init --html: the folder htmlpath names
  bool users = false;                   // init --users: an empty valid-users list
  std::optional<std::u16string> owner;  // init --owner / --web-user; check --web-user
  std::optional<std::u16string> server; // check --server: the SERVER_NAME to try
};

struct ParsedCommand {
  std::optional<Command> command;
  std::u16string error;  // why the command line is refused
};

// "init DIR [options]", "check DIR [options]", or -h / --help / --version. An option's value
// follows it ("--allow www") or is joined to it ("--allow=www").
ParsedCommand ParseCommandLine(const std::vector<std::u16string>& arguments);

// True for a server name that reads the same in every program's reading of the allow-list
// and cannot break its entry: ASCII letters, digits and . - _ : [ ].
bool IsPlainServerName(std::u16string_view name);

extern const char16_t kUsageText[];
extern const char16_t kHelpText[];

}  // namespace bnsite

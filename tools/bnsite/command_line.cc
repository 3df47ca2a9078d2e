/*
 * Turns the arguments into a Command or an error text. Help and version are looked for first, then
 * the action word is read, and only then the options, because which options are allowed depends on
 * the action. Arguments that are not options are collected, and exactly one must remain as the
 * folder.
 */
#include "tools/bnsite/command_line.h"

#include <algorithm>

namespace bnsite {
namespace {

// The value of an option at `i`: joined with '=', or the next argument (then `i` moves on).
std::optional<std::u16string> ValueOf(const std::vector<std::u16string>& arguments,
                                      std::size_t& i, std::u16string_view name) {
  const std::u16string& argument = arguments[i];
  // For "--allow=web1" the '=' is at index 7 and the value starts at 8. "--allow=" gives an empty
  // value, not a missing one, so the caller tests for both.
  if (argument.size() > name.size() && argument.starts_with(name) && argument[name.size()] == u'=')
    return argument.substr(name.size() + 1);
  if (argument != name || i + 1 >= arguments.size()) return std::nullopt;
  // The next argument is taken whatever it looks like, even with a leading '-'.
  return arguments[++i];
}

// The '=' test keeps a longer word such as --allowed from passing as --allow.
bool IsOption(std::u16string_view argument, std::u16string_view name) {
  return argument == name ||
         (argument.size() > name.size() && argument.starts_with(name) && argument[name.size()] == u'=');
}

// Reads the options of the action; an error text when one is unknown, lacks its value or
// belongs to the other action.
std::u16string ReadOptions(const std::vector<std::u16string>& arguments, Command& command,
                           std::vector<std::u16string>& positional) {
  const bool init = command.action == Action::kInit;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::u16string& argument = arguments[i];
    // A lone "-" or an empty argument is taken as positional too.
    if (argument.size() < 2 || argument[0] != u'-') {
      positional.push_back(argument);
      continue;
    }
    std::u16string_view name;
    for (std::u16string_view known : {u"--allow", u"--html", u"--owner", u"--web-user", u"--server"})
      if (IsOption(argument, known)) name = known;
    // Takes no value, so it is matched whole. With check it falls through, matches no known name
    // and is refused as unknown.
    if (argument == u"--users" && init) {
      command.users = true;
      continue;
    }
    const bool forInit = name == u"--allow" || name == u"--html" || name == u"--owner";
    const bool forCheck = name == u"--server";
    // --web-user is in neither group, so both actions accept it.
    if (name.empty() || (forInit && !init) || (forCheck && init))
      return u"unknown option " + argument + (init ? u" for init" : u" for check");
    std::optional<std::u16string> value = ValueOf(arguments, i, name);
    if (!value || value->empty()) return std::u16string(name) + u" takes a value";
    if (name == u"--allow" || name == u"--server") {
      if (!IsPlainServerName(*value))
        return u"a server name holds ASCII letters, digits and . - _ : [ ] only: " + *value;
      if (name == u"--allow") {
        command.allow.push_back(*value);
      } else {
        command.server = *value;
      }
    } else if (name == u"--html") {
      command.html = *value;
    } else {
      // --owner and --web-user fill the same field; giving both is fine as long as they agree.
      if (command.owner && *command.owner != *value) return u"--owner and --web-user name two users";
      command.owner = *value;
    }
  }
  return {};
}

}  // namespace

// Refuses an empty name and characters such as ';', which would end a SERVER=NAME; entry early.
bool IsPlainServerName(std::u16string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           std::u16string_view(u".-_:[]").find(c) != std::u16string_view::npos;
  });
}

ParsedCommand ParseCommandLine(const std::vector<std::u16string>& arguments) {
  Command command;
  // Looks at every argument before anything is checked, so -h works without an action and even
  // where an option's value would stand. The first of these words wins.
  for (const std::u16string& argument : arguments) {
    if (argument == u"-h" || argument == u"--help") return {command, {}};
    if (argument == u"--version") {
      command.action = Action::kVersion;
      return {command, {}};
    }
  }
  if (arguments.empty()) return {{}, u"expected init or check"};
  if (arguments[0] == u"init") {
    command.action = Action::kInit;
  } else if (arguments[0] == u"check") {
    command.action = Action::kCheck;
  } else {
    return {{}, u"expected init or check, not " + arguments[0]};
  }
  std::vector<std::u16string> positional;
  if (std::u16string error = ReadOptions(arguments, command, positional); !error.empty())
    return {{}, error};
  // The folder must be given once and not be empty.
  if (positional.size() != 1 || positional[0].empty()) return {{}, u"expected one folder DIR"};
  command.folder = positional[0];
  return {command, {}};
}

}  // namespace bnsite

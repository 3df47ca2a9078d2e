/*
 * Turns the argument list into a Command or an error text in three stages. ReadFlags gathers
 * options and positional arguments in a Flags, CheckCombination refuses options that do not fit
 * together, and ParseCommandLine picks the action, then counts and hands out the positional
 * arguments. Help and version are settled before the second stage, so they win over contradictions
 * and wrong counts, though not over an unknown option.
 */
#include "tools/bnpasswd/command_line.h"

#include <cstddef>
#include <string_view>

namespace bnpasswd {
namespace {

struct Flags {
  bool create = false, force = false, fromInput = false, fromArgument = false;
  bool remove = false, verify = false, list = false, help = false, version = false;
  // Needed beside `form`, whose default equals an explicit "-f e2": without it, "-D -f e2" could
  // not be refused.
  bool formGiven = false;
  StoredForm form = StoredForm::kE2;
  std::vector<std::u16string> positional;
};

std::optional<StoredForm> FormNamed(std::u16string_view name) {
  if (name == u"salted") return StoredForm::kSalted;
  if (name == u"plain") return StoredForm::kPlain;
  if (name == u"e2") return StoredForm::kE2;
  return std::nullopt;
}

// Reads the options and the positional arguments; an error text when an option is unknown.
std::u16string ReadFlags(const std::vector<std::u16string>& arguments, Flags& flags) {
  bool optionsDone = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::u16string& argument = arguments[i];
    // A lone "-" and an empty argument count as positional. A positional argument does not end the
    // options, so a user id or password that starts with a dash needs "--" somewhere before it.
    if (optionsDone || argument.size() < 2 || argument[0] != u'-') {
      flags.positional.push_back(argument);
    } else if (argument == u"--") {
      optionsDone = true;
    } else if (argument == u"--help") {
      flags.help = true;
    } else if (argument == u"--version") {
      flags.version = true;
    } else if (argument == u"--force") {
      flags.force = true;
    } else if (argument.starts_with(u"--")) {
      return u"unknown option " + argument;
    } else {
      for (std::size_t at = 1; at < argument.size(); ++at) {
        switch (argument[at]) {
          case u'c':
            flags.create = true;
            break;
          case u'i':
            flags.fromInput = true;
            break;
          case u'b':
            flags.fromArgument = true;
            break;
          case u'D':
            flags.remove = true;
            break;
          case u'v':
            flags.verify = true;
            break;
          case u'l':
            flags.list = true;
            break;
          case u'h':
            flags.help = true;
            break;
          case u'f': {
            // f must be the last letter of its group, with the form as the next argument: "-cf
            // plain" works, while "-fc plain" and "-fplain" are refused.
            const std::optional<StoredForm> form =
                at + 1 == argument.size() && i + 1 < arguments.size() ? FormNamed(arguments[i + 1])
                                                                      : std::nullopt;
            if (!form) return u"-f takes the form to store: salted, plain or e2";
            flags.form = *form;
            flags.formGiven = true;
            // Steps over the form's name, which would otherwise be taken for FILE or USERID.
            ++i;
            break;
          }
          default:
            return u"unknown option -" + std::u16string(1, argument[at]);
        }
      }
    }
  }
  return {};
}

// The error text when the options do not go together, else empty.
std::u16string CheckCombination(const Flags& f) {
  if (int{f.remove} + int{f.verify} + int{f.list} > 1) return u"-D, -v and -l exclude each other";
  if (f.fromInput && f.fromArgument) return u"-i and -b exclude each other";
  if (f.force && !f.create) return u"--force goes with -c";
  // Setting a password is the action without a letter of its own, so it is recognised by the
  // absence of the other three.
  const bool changesFile = !f.remove && !f.verify && !f.list;
  if (!changesFile && (f.create || f.formGiven)) return u"-c and -f go only with adding a user";
  if ((f.remove || f.list) && (f.fromInput || f.fromArgument))
    return u"-i and -b go only with a password";
  return {};
}

}  // namespace

ParsedCommand ParseCommandLine(const std::vector<std::u16string>& arguments) {
  Flags flags;
  if (std::u16string error = ReadFlags(arguments, flags); !error.empty()) return {{}, error};
  Command command;
  if (flags.help || flags.version) {
    command.action = flags.help ? Action::kHelp : Action::kVersion;
    return {command, {}};
  }
  if (std::u16string error = CheckCombination(flags); !error.empty()) return {{}, error};

  // CheckCombination has let through at most one of these flags, and at most one of -i and -b, so
  // the order of the tests in both chains does not matter.
  command.action = flags.remove   ? Action::kDelete
                   : flags.verify ? Action::kVerify
                   : flags.list   ? Action::kList
                                  : Action::kSet;
  command.create = flags.create;
  command.force = flags.force;
  command.form = flags.form;
  command.source = flags.fromArgument ? PasswordSource::kArgument
                   : flags.fromInput  ? PasswordSource::kStandardInput
                                      : PasswordSource::kPrompt;

  // -l needs 1 argument, the other actions 2, and -b adds the password: "-v -b FILE USERID
  // PASSWORD" needs 3. -l with -b was refused earlier, so a count of 2 always includes a user id.
  std::size_t expected = command.action == Action::kList ? 1 : 2;
  if (flags.fromArgument) ++expected;
  if (flags.positional.size() != expected) {
    return {{},
            flags.fromArgument                ? u"expected FILE USERID PASSWORD"
            : command.action == Action::kList ? u"expected FILE"
                                              : u"expected FILE USERID"};
  }
  // Only FILE is checked for being empty here; an empty user id passes and is refused by the
  // action, with an exit status of its own.
  if (flags.positional[0].empty()) return {{}, u"FILE is empty"};
  command.file = flags.positional[0];
  if (expected > 1) command.userId = flags.positional[1];
  if (flags.fromArgument) command.password = flags.positional[2];
  return {command, {}};
}

}  // namespace bnpasswd

// What bnforms is asked to show, from its command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bnforms {

struct Command {
  bool help = false;
  bool version = false;
  bool json = false;                   // --json: JSON lines instead of readable text
  std::u16string folder;               // the update folder, a site folder, or a posted-form file
  std::optional<std::u16string> name;  // one file of it; all of them when absent
};

struct ParsedCommand {
  std::optional<Command> command;
  std::u16string error;
};

// [--json] FOLDER [NAME], [--json] FILE, or -h / --help / --version. NAME is a file name of the
// folder, without separators.
ParsedCommand ParseCommandLine(const std::vector<std::u16string>& arguments);

extern const char16_t kUsageText[];
extern const char16_t kHelpText[];

}  // namespace bnforms

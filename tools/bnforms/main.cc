// bnforms: lists the posted-form files that wait in a site's update folder and shows them as
// readable text or JSON lines. It only reads.
#include <string>

#include "platform/platform.h"
#include "platform/terminal.h"
#include "platform/unicode.h"
#include "tools/bnforms/command_line.h"
#include "tools/bnforms/form_files.h"
#include "tools/bnforms/form_output.h"
#include "tools/bnforms/posted_form_reader.h"
#include "tools/common/tool_main.h"
#include "tools/common/version.h"
#include "toolkit/text.h"

namespace {

constexpr int kDone = 0;
constexpr int kFolderOrFileProblem = 1;
constexpr int kUsage = 2;

void Write(std::string_view bytes) { platform::ProcessConsole().WriteOutput(bytes); }

void Complain(std::u16string_view text) {
  platform::WriteErrorText(u"bnforms: " + std::u16string(text) + u"\n");
}

// The fields of one posted-form file; a complaint when it cannot be read or is no posted-form
// file.
std::optional<std::vector<bnforms::PostedField>> ReadFormAt(const std::u16string& path) {
  const platform::FileRead read = platform::ReadWholeFile(path);
  if (!read.ok()) {
    Complain(u"cannot read " + path + u" (" + platform::ErrorMessage(read.error) + u")");
    return std::nullopt;
  }
  std::optional<std::vector<bnforms::PostedField>> fields = bnforms::ReadPostedForm(read.bytes);
  if (!fields) Complain(path + u" is not a posted-form file");
  return fields;
}

std::optional<std::vector<bnforms::PostedField>> ReadForm(const std::u16string& folder,
                                                          const std::u16string& name) {
  return ReadFormAt(bnforms::FolderPrefix(folder) + name);
}

// One file, by its path; its name (the part after the last separator) labels a JSON line.
int ShowFile(const std::u16string& path, bool json) {
  const auto fields = ReadFormAt(path);
  if (!fields) return kFolderOrFileProblem;
  Write(json ? bnforms::JsonLine(std::u16string_view(path).substr(toolkit::LastPartStart(path)),
                                 *fields)
             : bnforms::ReadableFields(*fields));
  return kDone;
}

int ShowFolder(const bnforms::Command& command) {
  const bnforms::FolderChoice choice = bnforms::ChooseUpdateFolder(command.folder);
  if (!choice.files) {
    Complain(u"cannot list the folder " + command.folder);
    return kFolderOrFileProblem;
  }
  if (choice.files->empty() && !choice.isUpdateFolder) {
    Complain(command.folder +
             u" holds no posted-form file and no BN_HTML_UPDATE: name a site's update folder");
    return kFolderOrFileProblem;
  }
  int status = kDone;
  for (const bnforms::FormFile& file : *choice.files) {
    if (!command.json) {
      Write(bnforms::ListingLine(file));
    } else if (const auto fields = ReadForm(choice.folder, file.name)) {
      Write(bnforms::JsonLine(file.name, *fields));
    } else {
      status = kFolderOrFileProblem;  // the others are still shown
    }
  }
  return status;
}

int Run() {
  const bnforms::ParsedCommand parsed = bnforms::ParseCommandLine(platform::Arguments());
  if (!parsed.command) {
    Complain(parsed.error);
    platform::WriteErrorText(bnforms::kUsageText);
    return kUsage;
  }
  const bnforms::Command& command = *parsed.command;
  if (command.help || command.version) {
    Write(platform::Utf16ToUtf8(command.help ? std::u16string(bnforms::kHelpText)
                                             : tools::VersionLine(u"bnforms")));
    return kDone;
  }
  if (command.name) return ShowFile(bnforms::FolderPrefix(command.folder) + *command.name,
                                    command.json);
  // A path that is no folder names a posted-form file.
  if (!platform::ListFolder(command.folder)) return ShowFile(command.folder, command.json);
  return ShowFolder(command);
}

}  // namespace

int main(int argc, char** argv) {
  return tools::RunTool(argc, argv, u"bnforms", Run, kFolderOrFileProblem);
}

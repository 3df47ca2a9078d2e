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
#include "tools/common/refuse_web_server.h"

namespace {

constexpr int kDone = 0;
constexpr int kFolderOrFileProblem = 1;
constexpr int kUsage = 2;

void Write(std::string_view bytes) { platform::ProcessConsole().WriteOutput(bytes); }

void Complain(std::u16string_view text) {
  platform::WriteErrorText(u"bnforms: " + std::u16string(text) + u"\n");
}

// The fields of one file of the folder; a complaint when it cannot be read or is no
// posted-form file.
std::optional<std::vector<bnforms::PostedField>> ReadForm(const std::u16string& folder,
                                                          const std::u16string& name) {
  const std::u16string path = bnforms::FolderPrefix(folder) + name;
  const platform::FileRead read = platform::ReadWholeFile(path);
  if (!read.ok()) {
    Complain(u"cannot read " + path + u" (error " + platform::Widen(std::to_string(read.error)) +
             u")");
    return std::nullopt;
  }
  std::optional<std::vector<bnforms::PostedField>> fields = bnforms::ReadPostedForm(read.bytes);
  if (!fields) Complain(path + u" is not a posted-form file");
  return fields;
}

int ShowOne(const bnforms::Command& command) {
  const auto fields = ReadForm(command.folder, *command.name);
  if (!fields) return kFolderOrFileProblem;
  Write(command.json ? bnforms::JsonLine(*command.name, *fields)
                     : bnforms::ReadableFields(*fields));
  return kDone;
}

int ShowFolder(const bnforms::Command& command) {
  const auto files = bnforms::ListPostedForms(command.folder);
  if (!files) {
    Complain(u"cannot list the folder " + command.folder);
    return kFolderOrFileProblem;
  }
  int status = kDone;
  for (const bnforms::FormFile& file : *files) {
    if (!command.json) {
      Write(bnforms::ListingLine(file));
    } else if (const auto fields = ReadForm(command.folder, file.name)) {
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
  if (command.help) {
    Write(platform::Utf16ToUtf8(bnforms::kHelpText));
    return kDone;
  }
  return command.name ? ShowOne(command) : ShowFolder(command);
}

}  // namespace

int main(int argc, char** argv) {
  platform::RecordStart(argc, argv);
  try {
    if (const auto refused = tools::RefuseWebServerStart(u"bnforms")) return *refused;
    return Run();
  } catch (...) {
    Complain(u"out of memory");
    return kFolderOrFileProblem;
  }
}

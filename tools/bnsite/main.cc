// bnsite: lays out a new site folder that refuses every poster until users are added, and
// checks a site folder the way formpost, pageserve and sitefind will read it.
#include <string>

#include "platform/platform.h"
#include "platform/terminal.h"
#include "platform/unicode.h"
#include "tools/bnsite/command_line.h"
#include "tools/bnsite/findings.h"
#include "tools/bnsite/site_check.h"
#include "tools/bnsite/site_init.h"
#include "tools/common/tool_main.h"
#include "tools/common/version.h"

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int Run() {
  const bnsite::ParsedCommand parsed = bnsite::ParseCommandLine(platform::Arguments());
  if (!parsed.command) {
    platform::WriteErrorText(u"bnsite: " + parsed.error + u"\n" + bnsite::kUsageText);
    return kUsage;
  }
  const bnsite::Command& command = *parsed.command;
  switch (command.action) {
    case bnsite::Action::kHelp:
      platform::ProcessConsole().WriteOutput(platform::Utf16ToUtf8(bnsite::kHelpText));
      return kDone;
    case bnsite::Action::kVersion:
      platform::ProcessConsole().WriteOutput(platform::Utf16ToUtf8(tools::VersionLine(u"bnsite")));
      return kDone;
    case bnsite::Action::kInit:
    case bnsite::Action::kCheck:
      break;
  }
  const bnsite::Report report = command.action == bnsite::Action::kInit
                                    ? bnsite::InitSite(command)
                                    : bnsite::CheckSite(command);
  platform::ProcessConsole().WriteOutput(report.Text());
  return report.Failed() ? kFailed : kDone;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::RunTool(argc, argv, u"bnsite", Run, kFailed);
}

// formpost: takes a posted form, checks the calling server and the poster, writes the form into
// the site's update folder for the modelling tool to import, and answers with a short page.
// Started from a command line with four arguments it answers a password question instead ("OK" /
// "NOT OK"); a web request never gets that answer.
#include <optional>
#include <string>

#include "formpost/accept_post.h"
#include "formpost/check_mode.h"
#include "formpost/filler.h"
#include "formpost/message_markup.h"
#include "formpost/pages.h"
#include "formpost/passwords.h"
#include "formpost/posted_form.h"
#include "formpost/settings.h"
#include "platform/platform.h"
#include "platform/unicode.h"
#include "toolkit/fastcgi_server.h"
#include "toolkit/fixed_names.h"
#include "toolkit/output.h"
#include "toolkit/page.h"
#include "toolkit/request.h"
#include "toolkit/response_guard.h"
#include "toolkit/site.h"

namespace {

// The three message texts of the answer page. A form may send its own (HTML, which keeps its
// formatting but never its scripts); each has a built-in default.
struct Messages {
  std::u16string invalidUser;  // the poster is refused
  std::u16string formPosted;   // the posted-form file is written
  std::u16string cannotPost;   // the posted-form file cannot be written
};

std::u16string MessageOf(const toolkit::CgiRequest& request, std::u16string_view field,
                         std::u16string_view defaultText) {
  const std::optional<std::u16string> sent = request.FindField(field);
  return sent ? formpost::KeepFormattingOnly(*sent) : std::u16string(defaultText);
}

Messages ReadMessages(const toolkit::CgiRequest& request) {
  return {
      MessageOf(request, u"invaliduserstr=", u"<font size=5>Invalid User id/Password !</font>"),
      MessageOf(request, u"formpostedstr=", u"<font size=5>Form posted !</font>"),
      MessageOf(request, u"cannotpoststr=",
                u"<font size=5>Can't post form - contact your web master !</font>"),
  };
}

// Kept as is: the site folder text already ends in a separator and one more is put before the
// name, so the text shows two in a row (".../site1//BN_HTML_UPDATE").
std::u16string UpdateFolder(const std::u16string& siteDirectory) {
  return toolkit::FixedNamePath(siteDirectory + platform::kFolderSeparator, u"BN_HTML_UPDATE");
}

// Writes the posted-form file of an accepted post; true once it is complete. Every failure is
// answered on the page.
bool WriteAcceptedPost(const toolkit::CgiRequest& request, const Messages& messages,
                       const std::u16string& updateFolder, const formpost::AcceptedPost& post,
                       const formpost::Passwords& passwords) {
  try {
    formpost::FillerGenerator filler;
    const platform::NewFile file =
        formpost::WritePostedForm(request.fields(), updateFolder, post, passwords, filler);
    switch (file.status) {
      case platform::NewFile::Status::kWritten:
        return true;
      case platform::NewFile::Status::kNoName:
        toolkit::PrintUtf8(u"%s <font size=5> - Path not found! rc %d</font>", messages.cannotPost,
                           file.error);
        return false;
      case platform::NewFile::Status::kCannotOpen:
        toolkit::PrintUtf8(u"%s", messages.cannotPost);
        return false;
    }
  } catch (...) {
    // Kept as is: "2 - " marks a failure while writing, "1 - " a refused poster.
    toolkit::PrintUtf8(u"2 - %s", messages.invalidUser);
  }
  return false;
}

// Answers the decision on the "Posted" page; true once the posted-form file is complete.
bool AnswerDecision(const toolkit::CgiRequest& request, const Messages& messages,
                    const std::u16string& updateFolder, const formpost::PostDecision& decision,
                    const formpost::Passwords& passwords) {
  switch (decision.verdict) {
    case formpost::PostVerdict::kAccepted:
      return WriteAcceptedPost(request, messages, updateFolder, decision.post, passwords);
    case formpost::PostVerdict::kRefused:
      // Kept as is: the number tells a refused poster ("1 - ") from a failure ("2 - ").
      toolkit::PrintUtf8(u"1 - %s", messages.invalidUser);
      return false;
    case formpost::PostVerdict::kNotOnNameList:
    case formpost::PostVerdict::kFailed:
      break;
  }
  toolkit::PrintUtf8(u"2 - %s", messages.invalidUser);
  return false;
}

void Run(toolkit::ResponseProgress& response) {
  // Both ciphers are set up from the settings before the request is handled.
  const auto settings = formpost::ReadFormpostSettings();
  std::optional<formpost::Passwords> passwords;
  if (settings.settings) passwords.emplace(*settings.settings);

  toolkit::CgiRequest request(settings.settings ? settings.settings->requestLimits
                                                : toolkit::RequestLimits{});
  toolkit::WriteHeaderLine();
  response.HeaderWritten();
  const std::vector<std::u16string> arguments = platform::Arguments();
  const bool checkMode = formpost::IsCheckModeStart(arguments, platform::ProcessEnvironment());
  if (!passwords) {
    const std::u16string error = platform::Utf8ToUtf16(settings.error);
    if (!checkMode) formpost::WriteSettingsErrorPage(error);
    if (checkMode && formpost::IsCheckKeyword(arguments[0])) formpost::WriteCheckAnswer(false);
    return;
  }

  // A request above the limits holds no fields, so the message is the default one; nothing is
  // looked at or written on disk.
  const Messages messages = ReadMessages(request);
  if (request.overLimit() && !checkMode) {
    formpost::WriteCannotPostPage(messages.cannotPost);
    return;
  }
  const std::u16string siteDirectory = toolkit::SiteDirectory(request);
  const bool debug = toolkit::IsDebugEnabled(siteDirectory);
  // The site folder is never made here: it is published or set up by the site's owner, and a
  // request that could make one could make a site with no password file, or its debug marker.
  if (checkMode) {
    formpost::WriteCheckAnswer(formpost::AnswerCheck(arguments, *passwords));
    return;
  }

  // Inside a site folder that is not there this fails, and the post fails at its file name.
  const std::u16string updateFolder = UpdateFolder(siteDirectory);
  platform::CreateFolder(updateFolder);
  if (!toolkit::IsServerCertified(siteDirectory)) {
    toolkit::WriteNotCertifiedPage();
    return;
  }
  if (request.DetectMethod() == toolkit::RequestMethod::Other) {
    toolkit::WriteUnknownMethodPage(request.methodText());
    return;
  }
  const formpost::PostDecision decision =
      formpost::AcceptPost(request, siteDirectory, platform::ProcessEnvironment(), *passwords);
  if (decision.verdict == formpost::PostVerdict::kNotOnNameList) {
    formpost::WriteUnknownRequestPage(messages.invalidUser);
    return;
  }

  toolkit::BeginHtmlPage(u"Posted");
  response.PageBegun();
  if (debug) formpost::WriteDebugBlock(updateFolder);
  if (AnswerDecision(request, messages, updateFolder, decision, *passwords)) {
    formpost::WritePostedEnd(messages.formPosted, request);
  } else {
    formpost::WritePageEnd();
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::RecordStart(argc, argv);
  // Each request reads the settings afresh; the body a FastCGI request may bring is fixed by
  // those the process starts with. The check mode is a command-line start only: a responder's
  // arguments are never check-mode words.
  return toolkit::fastcgi::RunCgiOrFastCgi(
      [] { return toolkit::RunResponse(toolkit::PageFrame::kWide, Run); },
      [] {
        const auto atStart = formpost::ReadFormpostSettings();
        return atStart.settings ? atStart.settings->requestLimits.maxBytes
                                : toolkit::RequestLimits{}.maxBytes;
      });
}

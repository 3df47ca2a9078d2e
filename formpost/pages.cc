/*
 * Writes formpost's own pages and page parts. The settings, cannot-post and unknown-request
 * functions each write a whole page, while the debug block and the two end functions write into a
 * page that the caller has already begun. Message texts go out unescaped so that their markup
 * works, so callers must pass them already filtered.
 */
#include "formpost/pages.h"

#include "platform/platform.h"
#include "toolkit/escape.h"
#include "toolkit/output.h"
#include "toolkit/page.h"
#include "toolkit/trace.h"

namespace formpost {

void WriteSettingsErrorPage(std::u16string_view what) {
  toolkit::BeginHtmlPage(u"Settings error");
  toolkit::PrintUtf8(u"Settings error: %s\n<br>", what);
  toolkit::EndHtmlPage();
}

void WriteCannotPostPage(std::u16string_view cannotPostMessage) {
  toolkit::BeginHtmlPage(u"Posted");
  // The message is an argument and not the format, so a percent sign in it stays plain text.
  toolkit::PrintUtf8(u"%s", cannotPostMessage);
  WritePageEnd();
}

void WriteUnknownRequestPage(std::u16string_view invalidUserMessage) {
  toolkit::BeginHtmlPage(u"UNKNOWN REQUEST");
  toolkit::PrintUtf8(u"%s", invalidUserMessage);
  toolkit::EndHtmlPage();
}

void WriteDebugBlock(std::u16string_view updateFolder) {
  toolkit::PrintUtf8(u"Command line: %s<br>\n",
                     toolkit::HtmlAttributeEscape(platform::CommandLine()));
  toolkit::PrintUtf8(u"Output path: %s<br>\n", toolkit::HtmlAttributeEscape(updateFolder));
  toolkit::WriteEnvironmentTrace();
}

namespace {

constexpr std::u16string_view kPageEnd = u"</body>\n</html>\n";

// The link back to the form, when the form names its owner; empty otherwise.
std::u16string BackLink(const toolkit::CgiRequest& request) {
  const std::optional<std::u16string> owner = request.FindField(u"OwnerName=");
  if (!owner) return {};
  // An owner field that is present but empty still gets a link, labelled just "Back". The name
  // comes from the request, so the label is escaped below.
  const std::u16string linkText = owner->empty() ? u"Back" : u"Back to " + *owner;
  return toolkit::Format(
      u"<br><a "
      u"href=\"javascript:if(window.history.length>2){window.history.go(-2);}else "
      u"window.close();\">%s</a>",
      toolkit::HtmlEscape(linkText));
}

}  // namespace

void WritePostedEnd(std::u16string_view formPostedMessage, const toolkit::CgiRequest& request) {
  std::u16string end(formPostedMessage);
  end += BackLink(request);
  end += kPageEnd;
  toolkit::WriteText(platform::Utf16ToUtf8(end));
}

void WritePageEnd() { toolkit::WriteText(platform::Utf16ToUtf8(kPageEnd)); }

}  // namespace formpost

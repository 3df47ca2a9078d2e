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

void WriteBackLink(const toolkit::CgiRequest& request) {
  const std::optional<std::u16string> owner = request.FindField(u"OwnerName=");
  if (!owner) return;
  const std::u16string linkText = owner->empty() ? u"Back" : u"Back to " + *owner;
  toolkit::PrintUtf8(
      u"<br><a "
      u"href=\"javascript:if(window.history.length>2){window.history.go(-2);}else "
      u"window.close();\">%s</a>",
      toolkit::HtmlEscape(linkText));
}

void WritePageEnd() {
  toolkit::PrintUtf8(u"</body>\n");
  toolkit::PrintUtf8(u"</html>\n");
}

}  // namespace formpost

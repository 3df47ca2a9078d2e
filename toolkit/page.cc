#include "toolkit/page.h"

#include <string>

#include "platform/platform.h"
#include "toolkit/escape.h"
#include "toolkit/output.h"

namespace toolkit {

void WriteHeaderLine() { WriteText("Content-type: text/html; charset=UTF-8\n\n"); }

void BeginHtmlPage(std::u16string_view title) {
  PrintUtf8(u"<html>\n");
  PrintUtf8(
      u"<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
      u"charset=UTF-8\"><title>%s</title></head><p>\n",
      title);
  PrintUtf8(u"<body>\n");
}

void EndHtmlPage() {
  GatheredOutput out;
  EndHtmlPage(out);
}

void EndHtmlPage(GatheredOutput& out) {
  out.PrintUtf8(u"</body>\n");
  out.PrintUtf8(u"</html>\n");
}

// Kept as is: each line ends in "\n<br>", the break after the line end.
void WriteUnknownMethodPage(std::u16string_view shownMethod) {
  BeginHtmlPage(u"Unknown REQUEST_METHOD");
  if (!shownMethod.empty()) {
    PrintUtf8(u"Unknown REQUEST_METHOD: \"%s\"\n<br>", shownMethod);
  } else {
    PrintUtf8(u"REQUEST_METHOD variable not found\n<br>");
  }
  PrintUtf8(u"Expected \"POST\" or \"GET\"\n<br>");
  EndHtmlPage();
}

void WriteNotCertifiedPage() {
  // Kept as is: a missing name shows as the C library's printf shows a null text, and no blank
  // follows "Server name:". Some servers fill the
  // name from the request's Host header, so it is shown as text, never as markup.
  const std::u16string serverName = HtmlAttributeEscape(
      platform::ProcessEnvironment().GetWide("SERVER_NAME").value_or(u"(null)"));
  BeginHtmlPage(u"Server not certified");
  PrintUtf8(u"The requesting server is not certified.\nServer name:%s", serverName);
  EndHtmlPage();
}

namespace narrow {

void WriteContentType() { WriteText("Content-type: text/html\n\n"); }

void WriteContentType(GatheredOutput& out) { out.Text("Content-type: text/html\n\n"); }

void BeginHtmlPage(std::string_view title) {
  GatheredOutput out;
  narrow::BeginHtmlPage(title, out);
}

void BeginHtmlPage(std::string_view title, GatheredOutput& out) {
  out.PrintBytes("<HTML>\n");
  out.PrintBytes("<HEAD><TITLE>%s</TITLE></HEAD><p>\n", title);
  out.PrintBytes("<BODY>\n");
}

void EndHtmlPage() {
  GatheredOutput out;
  narrow::EndHtmlPage(out);
}

void EndHtmlPage(GatheredOutput& out) {
  out.PrintBytes("</BODY>\n");
  out.PrintBytes("</HTML>\n");
}

}  // namespace narrow

}  // namespace toolkit

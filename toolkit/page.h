// The response frame: the CGI header line, the page frame and the standard error pages.
#pragma once

#include <string_view>

#include "toolkit/output.h"

namespace toolkit {

// Wide programs (formpost, pageserve).

// "Content-type: text/html; charset=UTF-8\n\n", the first thing every response holds.
void WriteHeaderLine();
// "<html>\n", the head with the title (inserted unescaped) and "<p>\n", "<body>\n".
void BeginHtmlPage(std::u16string_view title);
// "</body>\n", "</html>\n", in one write.
void EndHtmlPage();
// The same, gathered with the rest of the step's output.
void EndHtmlPage(GatheredOutput& out);
// The "Unknown REQUEST_METHOD" page with the method text as the caller shows it (pageserve
// escapes it, formpost passes it as read); an empty text gives "REQUEST_METHOD variable not
// found".
void WriteUnknownMethodPage(std::u16string_view shownMethod);
// The "Server not certified" page with SERVER_NAME as the process now holds it ("(null)" when
// it is not set).
void WriteNotCertifiedPage();

// The 8-bit frame of sitefind.
namespace narrow {
// "Content-type: text/html\n\n".
void WriteContentType();
void WriteContentType(GatheredOutput& out);
// "<HTML>\n", "<HEAD><TITLE>%s</TITLE></HEAD><p>\n", "<BODY>\n", in one write.
void BeginHtmlPage(std::string_view title);
void BeginHtmlPage(std::string_view title, GatheredOutput& out);
// "</BODY>\n", "</HTML>\n", in one write.
void EndHtmlPage();
void EndHtmlPage(GatheredOutput& out);
}  // namespace narrow

}  // namespace toolkit

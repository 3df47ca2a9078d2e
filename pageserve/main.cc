// pageserve: answers one CGI request with a template page of the site, its option-list
// directives expanded, between a script that echoes the request and a script that fills in
// input fields of the page.
#include <string>

#include "pageserve/debug_block.h"
#include "pageserve/html_folder.h"
#include "pageserve/prefill.h"
#include "pageserve/template_page.h"
#include "platform/platform.h"
#include "toolkit/echo.h"
#include "toolkit/escape.h"
#include "toolkit/fastcgi_server.h"
#include "toolkit/output.h"
#include "toolkit/page.h"
#include "toolkit/request.h"
#include "toolkit/response_guard.h"
#include "toolkit/site.h"
#include "toolkit/text.h"

namespace {

// The requested page with its directives expanded, then the prefill script. A missing
// "filename=" field, or any failure on the way, ends the page with the "Filename missing!!"
// frame where output stopped.
void ServeRequestedPage(const toolkit::CgiRequest& request, std::u16string_view htmlDir, bool debug,
                        toolkit::GatheredOutput& out) {
  try {
    std::u16string fileName = request.GetField(u"filename=");
    toolkit::SanitizeDots(fileName);
    if (debug) out.PrintUtf8(u"FileName: %s<br>\n", toolkit::HtmlAttributeEscape(fileName));
    pageserve::TemplatePage().Serve(fileName, htmlDir, out);
    pageserve::WritePrefillScript(request, out);
  } catch (...) {
    out.Flush();
    toolkit::BeginHtmlPage(u"Filename missing!!");
  }
}

// pageserve has no settings file; its template pages may carry large prefills.
constexpr toolkit::RequestLimits kRequestLimits{8 * 1024 * 1024, 10000};

void Run(toolkit::ResponseProgress& response) {
  // A request above the limits is served as one without fields.
  toolkit::CgiRequest request(kRequestLimits);
  toolkit::WriteHeaderLine();
  response.HeaderWritten();
  // Every answer from here on is a page that ends with "</body>" and "</html>".
  response.PageBegun();

  const std::u16string securityPath = toolkit::SiteDirectory(request);
  const bool debug = toolkit::IsDebugEnabled(securityPath);
  const std::u16string htmlDir = pageserve::ReadHtmlFolder(securityPath);
  if (debug) pageserve::WriteDebugBlock(securityPath, htmlDir);

  if (!toolkit::IsServerCertified(securityPath)) {
    toolkit::WriteNotCertifiedPage();
    return;
  }
  if (const auto method = request.DetectMethod();
      method != toolkit::RequestMethod::Get && method != toolkit::RequestMethod::Post) {
    toolkit::WriteUnknownMethodPage(toolkit::ScriptEscape(request.methodText()));
    return;
  }

  // From here on the page's output is gathered, and leaves before each file is read.
  toolkit::GatheredOutput out;
  out.PrintUtf8(u"<script language=JavaScript>\n");
  toolkit::WriteRequestAsScript(request, securityPath, out);
  out.PrintUtf8(u"</script>\n");
  ServeRequestedPage(request, htmlDir, debug, out);
  toolkit::EndHtmlPage(out);
  out.FlushLast();
}

}  // namespace

int main(int argc, char** argv) {
  platform::RecordStart(argc, argv);
  return toolkit::fastcgi::RunCgiOrFastCgi(
      [] { return toolkit::RunResponse(toolkit::PageFrame::kWide, Run); },
      [] { return kRequestLimits.maxBytes; });
}

#include "sitefind/pages.h"

#include "platform/platform.h"
#include "toolkit/escape.h"
#include "toolkit/output.h"
#include "toolkit/page.h"
#include "toolkit/trace.h"

namespace sitefind {

// Each page is one step within which nothing waits, so it leaves in one write.

void WriteSettingsErrorPage(std::string_view error) {
  toolkit::GatheredOutput out;
  toolkit::narrow::WriteContentType(out);
  toolkit::narrow::BeginHtmlPage("Settings error", out);
  out.PrintBytes("Settings error: %s\n<br>", error);
  toolkit::narrow::EndHtmlPage(out);
}

void WriteNotCertifiedPage() {
  const auto serverName = platform::ProcessEnvironment().GetNarrow("SERVER_NAME");
  toolkit::GatheredOutput out;
  toolkit::narrow::WriteContentType(out);
  toolkit::narrow::BeginHtmlPage("Server not certified", out);
  // Some servers fill the name from the request's Host header: shown as text, never as markup.
  out.PrintBytes("The requesting server is not certified.\nServer name:%s",
                 toolkit::HtmlAttributeEscape(serverName.value_or("(null)")));
  toolkit::narrow::EndHtmlPage(out);
}

void WriteUnknownRequestPage() {
  toolkit::GatheredOutput out;
  toolkit::narrow::WriteContentType(out);
  toolkit::narrow::BeginHtmlPage("UNKNOWN REQUEST", out);
  out.PrintBytes("UNKNOWN request BMS ERROR 0xFFFFFFFF.\n");
  toolkit::narrow::EndHtmlPage(out);
}

void WriteEnvironmentDump(toolkit::GatheredOutput& out) {
  for (const std::string& entry : platform::ProcessEnvironment().EntriesNarrow()) {
    out.PrintBytes("%s\n", toolkit::TraceEntry(std::string_view(entry)));
  }
}

}  // namespace sitefind

#include "sitefind/pages.h"

#include "platform/platform.h"
#include "toolkit/escape.h"
#include "toolkit/output.h"
#include "toolkit/page.h"
#include "toolkit/trace.h"

namespace sitefind {

void WriteSettingsErrorPage(std::string_view error) {
  toolkit::narrow::WriteContentType();
  toolkit::narrow::BeginHtmlPage("Settings error");
  toolkit::PrintBytes("Settings error: %s\n<br>", error);
  toolkit::narrow::EndHtmlPage();
}

void WriteNotCertifiedPage() {
  const auto serverName = platform::ProcessEnvironment().GetNarrow("SERVER_NAME");
  toolkit::narrow::WriteContentType();
  toolkit::narrow::BeginHtmlPage("Server not certified");
  // Some servers fill the name from the request's Host header: shown as text, never as markup.
  toolkit::PrintBytes("The requesting server is not certified.\nServer name:%s",
                      toolkit::HtmlAttributeEscape(serverName.value_or("(null)")));
  toolkit::narrow::EndHtmlPage();
}

void WriteUnknownRequestPage() {
  toolkit::narrow::WriteContentType();
  toolkit::narrow::BeginHtmlPage("UNKNOWN REQUEST");
  toolkit::PrintBytes("UNKNOWN request BMS ERROR 0xFFFFFFFF.\n");
  toolkit::narrow::EndHtmlPage();
}

void WriteEnvironmentDump() {
  for (const std::string& entry : platform::ProcessEnvironment().EntriesNarrow()) {
    toolkit::PrintBytes("%s\n", toolkit::TraceEntry(std::string_view(entry)));
  }
}

}  // namespace sitefind

// sitefind: searches the published site's pages for the visitor's words and answers with the
// list of hits.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "sitefind/match.h"
#include "sitefind/pages.h"
#include "sitefind/search.h"
#include "sitefind/search_context.h"
#include "sitefind/search_root.h"
#include "sitefind/search_words.h"
#include "sitefind/site_folder.h"
#include "sitefind/sitefind_settings.h"
#include "toolkit/fastcgi_server.h"
#include "toolkit/output.h"
#include "toolkit/page.h"
#include "toolkit/request.h"
#include "toolkit/response_guard.h"
#include "toolkit/site.h"
#include "toolkit/text.h"

namespace {

void Run(toolkit::ResponseProgress& response) {
  // The settings come first: they set the limits the request is read within. A request above
  // them is answered as one without fields.
  const toolkit::SettingsRead<sitefind::SitefindSettings> settingsRead =
      sitefind::ReadSitefindSettings();
  toolkit::NarrowCgiRequest request(settingsRead.settings ? settingsRead.settings->requestLimits
                                                          : toolkit::RequestLimits{});
  if (!settingsRead.settings) {
    sitefind::WriteSettingsErrorPage(settingsRead.error);
    return;
  }
  const sitefind::SitefindSettings& settings = *settingsRead.settings;

  std::string base = request.FindField("base=").value_or("");
  toolkit::SanitizeDots(base);

  const std::string siteFolder = sitefind::ScriptSiteFolder(base);
  if (!toolkit::IsServerCertified(std::string_view(siteFolder))) {
    sitefind::WriteNotCertifiedPage();
    return;
  }
  if (request.DetectMethod() != toolkit::RequestMethod::Get) {
    sitefind::WriteUnknownRequestPage();
    return;
  }

  // The page's head leaves in one write, before the search root is looked for; the hit lines
  // leave as the walk finds them; the page's end in one write.
  toolkit::GatheredOutput out;
  toolkit::narrow::WriteContentType(out);
  response.HeaderWritten();
  toolkit::narrow::BeginHtmlPage("Search result", out);
  response.PageBegun();

  // The dump shows the server's environment, so only a site that allows it gets it.
  if (settings.allowDebug && request.FindField("debug=")) sitefind::WriteEnvironmentDump(out);

  const std::string searchMode = request.FindField("search=").value_or("or");
  std::vector<std::string> searchWords;
  if (const auto searchText = request.FindField("searchstring=")) {
    searchWords = sitefind::SplitWords(*searchText);
  }

  if (searchWords.empty()) {
    out.PrintBytes("no search parameters entered");
  } else {
    const std::string searchDisplay = sitefind::SearchDisplay(searchWords, searchMode);
    out.PrintBytes("<CENTER><H1>Search result</H1></CENTER><p>\n");
    out.PrintBytes("Searching for %s <p>", searchDisplay);
    out.PrintBytes("<UL>\n");
    out.Flush();

    const auto host = platform::ProcessEnvironment().GetNarrow("HTTP_HOST");
    const sitefind::SearchContext context = sitefind::ChooseSearchRoot(
        request, base, settings.searchRoots, "HTTP://" + host.value_or("") + "/");

    const std::int32_t hitCount = sitefind::SearchSite(
        context, sitefind::SearchQuery(searchWords, searchMode), settings.threads);

    out.PrintBytes("</UL>\n");
    if (hitCount != 0) {
      out.PrintBytes("Found <B>%d</B> hits for %s", hitCount, searchDisplay);
    } else {
      out.PrintBytes("<B>No hits found</B> !!!\n");
    }
  }

  toolkit::narrow::EndHtmlPage(out);
  out.FlushLast();
}

}  // namespace

int main(int argc, char** argv) {
  platform::RecordStart(argc, argv);
  // Each request reads the settings afresh; the body a FastCGI request may bring is fixed by
  // those the process starts with.
  return toolkit::fastcgi::RunCgiOrFastCgi(
      [] { return toolkit::RunResponse(toolkit::PageFrame::kNarrow, Run); },
      [] {
        const auto atStart = sitefind::ReadSitefindSettings();
        return atStart.settings ? atStart.settings->requestLimits.maxBytes
                                : toolkit::RequestLimits{}.maxBytes;
      });
}

#include "sitefind/search.h"

#include <functional>

#include "sitefind/batched_matcher.h"
#include "sitefind/page_matcher.h"
#include "sitefind/report.h"
#include "sitefind/walk.h"

namespace sitefind {

std::int32_t SearchSite(const SearchContext& context, const SearchQuery& query,
                        unsigned threadsSetting) {
  HitReport report(context);
  if (threadsSetting == 1) {
    SiteWalk walk(context.root, SearchExtensions());
    PageMatcher matcher(query);
    while (const auto page = walk.Next()) {
      if (const auto facts = matcher.MatchFile(page->Open())) {
        report.Add(page->path, *facts);
        report.Write();  // before the next page is read
      }
    }
    return report.hitCount();
  }
  // The hit lines are made on the matching threads and written here, in the walk's order. The
  // matching threads take the pages from the walk themselves and list the folders it reaches
  // next, so that no one thread feeds them all; the walk outlives them. A matching thread has
  // a table of open files of its own and opens the pages it matches in folders it opens
  // itself, so from the first one on the walk's folders are no longer held for the pages.
  SiteWalk walk(context.root, SearchExtensions());
  // Shared by the matching threads: it only reads what it escaped once for the whole search.
  const HitLineWriter lineWriter(context);
  BatchedMatcher matcher(
      query, threadsSetting == 0 ? BatchedMatcher::kByProcessors : threadsSetting,
      [&report](const BatchedMatcher::Batch& batch) {
        report.AddLines(batch.text, static_cast<std::int32_t>(batch.hitsInText));
        report.Write();  // the lines of the pages finished together, at once
      },
      [&lineWriter](BatchedMatcher::Batch& batch) {
        for (std::size_t i = 0; i < batch.pages.size(); ++i) {
          if (batch.hits[i]) {
            lineWriter.Append(batch.text, batch.pages[i].path, *batch.hits[i]);
            ++batch.hitsInText;
          }
        }
        // The lines hold the titles and descriptions now, so the facts go, and the pages with
        // their paths: a batch waiting to be handed back costs its lines alone (a full queue
        // of pages that are all hits is then some 64 x 32 lines of 200 bytes).
        batch.hits = {};
        batch.pages = {};
        batch.text.shrink_to_fit();
      },
      [&walk] { return walk.ListOneAhead(); }, [&walk] { walk.StopHoldingFolders(); });
  const std::function<void()> wakeHelper = [&matcher] { matcher.WakeForFirstWork(); };
  matcher.Run([&walk, &wakeHelper] { return walk.Next(wakeHelper); });
  return report.hitCount();
}

}  // namespace sitefind

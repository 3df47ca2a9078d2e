#include "sitefind/search.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "sitefind/batched_matcher.h"
#include "sitefind/page_matcher.h"
#include "sitefind/report.h"
#include "sitefind/walk.h"

namespace sitefind {

unsigned MatchingThreads(unsigned setting) {
  if (setting != 0) return setting;
  return std::max(std::thread::hardware_concurrency(), 1u);
}

std::int32_t SearchSite(const SearchContext& context, const SearchQuery& query,
                        unsigned mostThreads) {
  HitReport report(context);
  if (mostThreads <= 1) {
    PageMatcher matcher(query);
    WalkFolder(context.root, SearchExtensions(), [&](const WalkedPage& page) {
      if (const auto facts = matcher.MatchFile(page.Open())) {
        report.Add(page.path, *facts);
        report.Write();  // before the next page is read
      }
    });
    return report.hitCount();
  }
  // The hit lines are made on the matching threads and written here, in the walk's order. The
  // matching threads also list the folders the walk reaches next, so that it keeps ahead of
  // them; the walk outlives them.
  SiteWalk walk(context.root, SearchExtensions());
  BatchedMatcher matcher(
      query, mostThreads,
      [&report](const BatchedMatcher::Batch& batch) {
        report.AddLines(batch.text, static_cast<std::int32_t>(std::count_if(
                                        batch.hits.begin(), batch.hits.end(),
                                        [](const auto& hit) { return hit.has_value(); })));
        report.Write();  // the lines of the pages finished together, at once
      },
      [&context](BatchedMatcher::Batch& batch) {
        for (std::size_t i = 0; i < batch.pages.size(); ++i) {
          if (batch.hits[i]) {
            batch.text += FormatHitLine(context, batch.pages[i].path, *batch.hits[i]);
          }
        }
      },
      [&walk] { return walk.ListOneAhead(); });
  walk.Walk([&matcher](WalkedPage page) { matcher.Offer(std::move(page)); },
            [&matcher] { matcher.WakeForFirstWork(); });
  matcher.Finish();
  return report.hitCount();
}

}  // namespace sitefind

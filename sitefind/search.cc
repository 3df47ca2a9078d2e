#include "sitefind/search.h"

#include <algorithm>
#include <thread>

#include "sitefind/page_matcher.h"
#include "sitefind/parallel_matcher.h"
#include "sitefind/report.h"
#include "sitefind/walk.h"

namespace sitefind {
namespace {

// Pages queued per matching thread. A queued page costs only its path; its bytes are read when
// a thread takes it, so at most one page per thread is held in memory. A long queue lets the
// other threads go on while a large page at its head is matched, and lets the walk hand over
// pages in batches.
constexpr std::size_t kPagesPerThread = 64;

}  // namespace

unsigned MatchingThreads(unsigned setting) {
  if (setting != 0) return setting;
  return std::max(1u, std::thread::hardware_concurrency());
}

void SearchSite(SearchContext& context, const SearchQuery& query, unsigned threads) {
  const auto writeHit = [&context](const std::string& path, const Hit& hit) {
    WriteHitLine(context, path, hit);
  };
  if (threads <= 1) {
    PageMatcher matcher;
    WalkFolder(context.root, SearchExtensions(), [&](const std::string& path) {
      if (const auto hit = matcher.MatchFile(path, query)) writeHit(path, *hit);
    });
    return;
  }
  ParallelMatcher matcher(query, threads, kPagesPerThread * threads, writeHit);
  WalkFolder(context.root, SearchExtensions(),
             [&matcher](const std::string& path) { matcher.Offer(path); });
  matcher.Finish();
}

}  // namespace sitefind

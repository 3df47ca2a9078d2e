#include "sitefind/search.h"

#include <algorithm>
#include <thread>

#include "sitefind/page_matcher.h"
#include "sitefind/parallel_matcher.h"
#include "sitefind/report.h"
#include "sitefind/walk.h"

namespace sitefind {
namespace {

// Pages queued for the matching threads. A queued page costs only its path and a slot (about
// a hundred bytes); its bytes are read when a thread takes it, so at most one page per thread is
// held in memory. A long queue keeps the threads busy while the walk waits for a processor on a
// busy machine, or while a large page at the head of the queue is matched.
constexpr std::size_t kPagesQueued = 4096;

// Threads used when the settings leave the choice open. Beyond a few, each more thread adds
// more time in the kernel (opening and reading files side by side) than it takes off the walk,
// and each may hold one more of the site's largest pages in memory.
constexpr unsigned kMostDefaultThreads = 4;

}  // namespace

unsigned MatchingThreads(unsigned setting) {
  if (setting != 0) return setting;
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMostDefaultThreads);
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
  ParallelMatcher matcher(query, threads, kPagesQueued, writeHit);
  WalkFolder(context.root, SearchExtensions(),
             [&matcher](const std::string& path) { matcher.Offer(path); });
  matcher.Finish();
}

}  // namespace sitefind

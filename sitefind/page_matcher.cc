#include "sitefind/page_matcher.h"

#include <algorithm>
#include <utility>

namespace sitefind {
namespace {

// Windows overlap by one less than the longest text that must be found whole in one of them.
std::size_t OverlapFor(const SearchQuery& query) {
  std::size_t overlap = PageFactsFinder::Overlap();
  for (const TextFinder& word : query.words) {
    overlap = std::max(overlap, word.needle().size() - 1);
  }
  return overlap;
}

}  // namespace

PageMatcher::PageMatcher(const SearchQuery& query) : windows_(OverlapFor(query)), words_(query) {}

std::optional<PageFacts> PageMatcher::MatchFile(std::optional<platform::FileReader> page) {
  if (!windows_.Open(std::move(page))) return std::nullopt;
  words_.Reset();
  // A page held whole in its first window is looked at for its facts only when it is a hit; a
  // longer one is looked at window by window as it is read, so it is read once.
  PageFactsFinder facts;
  while (const auto window = windows_.Next()) {
    const bool whole = windows_.ended() && windows_.offset() == 0;
    if (!whole) facts.Look(*window, windows_.offset());
    words_.Look(*window, windows_.ended());
    if (!words_.hit()) continue;
    if (whole) return FactsOf(*window);
    // The rest of the page is read for the facts alone, until nothing can change them.
    while (!facts.complete()) {
      const auto rest = windows_.Next();
      if (!rest) break;
      facts.Look(*rest, windows_.offset());
    }
    return std::move(facts).Facts();
  }
  return std::nullopt;
}

}  // namespace sitefind

#include "sitefind/page_matcher.h"

#include <algorithm>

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

PageMatcher::PageMatcher(const SearchQuery& query)
    : windows_(OverlapFor(query)), words_(query) {}

std::optional<PageFacts> PageMatcher::MatchFile(const std::string& path) {
  if (!windows_.Open(path)) return std::nullopt;
  words_.Reset();
  std::string_view window;
  while (const auto next = windows_.Next()) {
    window = *next;
    words_.Look(window);
    if (words_.hit()) return GatherFacts(window);
  }
  return std::nullopt;
}

PageFacts PageMatcher::GatherFacts(std::string_view lastWindow) {
  if (windows_.ended() && windows_.offset() == 0) return FactsOf(lastWindow);
  PageFactsFinder finder;
  if (!windows_.Rewind()) return finder.Facts();
  while (const auto window = windows_.Next()) {
    finder.Look(*window, windows_.offset());
    if (finder.complete()) break;
  }
  return finder.Facts();
}

}  // namespace sitefind

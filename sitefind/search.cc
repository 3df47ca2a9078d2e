#include "sitefind/search.h"

#include "sitefind/page_matcher.h"
#include "sitefind/report.h"
#include "sitefind/walk.h"

namespace sitefind {

void SearchSite(SearchContext& context, const SearchQuery& query) {
  PageMatcher matcher;
  WalkFolder(context.root, SearchExtensions(), [&](const std::string& path) {
    if (const auto hit = matcher.MatchFile(path, query)) WriteHitLine(context, path, *hit);
  });
}

}  // namespace sitefind

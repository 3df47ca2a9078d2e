// The search itself: the walk from the context's root, each offered page matched, each hit
// written as its list line.
#pragma once

#include "sitefind/match.h"
#include "sitefind/search_context.h"

namespace sitefind {

// How many threads match pages for a `Threads` setting: the setting itself, or for 0 one per
// processor, at most four.
unsigned MatchingThreads(unsigned setting);

// With one thread the pages are read and matched by the walk itself; with more, the walk offers
// them to that many matching threads and writes the hits in the walk's order, so the page is
// the same byte for byte.
void SearchSite(SearchContext& context, const SearchQuery& query, unsigned threads);

}  // namespace sitefind

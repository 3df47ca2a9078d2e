// The search itself: the walk from the context's root, each offered page matched, each hit
// written as its list line.
#pragma once

#include <cstdint>

#include "sitefind/match.h"
#include "sitefind/search_context.h"

namespace sitefind {

// The most threads that match pages for a `Threads` setting: the setting itself, or for 0 one
// per processor with the request's own thread counted (on one or two processors, one each
// beside it). 1 means none beside the walk.
unsigned MatchingThreads(unsigned setting);

// Walks the site from the context's root and writes a list line for every page that matches;
// returns how many were written. With one thread the walk reads and matches each page itself
// and writes its line at once; with more, the pages go to matching threads, started as the work
// asks, and the hits are written in the walk's order, so the page is the same byte for byte.
std::int32_t SearchSite(const SearchContext& context, const SearchQuery& query,
                        unsigned mostThreads);

}  // namespace sitefind

// The search itself: the walk from the context's root, each offered page matched, each hit
// written as its list line.
#pragma once

#include <cstdint>

#include "sitefind/match.h"
#include "sitefind/search_context.h"

namespace sitefind {

// Walks the site from the context's root and writes a list line for every page that matches;
// returns how many were written. With one thread the walk reads and matches each page itself
// and writes its line at once; with more, the pages go to matching threads, started as the work
// asks, and the hits are written in the walk's order, so the page is the same byte for byte.
// `threadsSetting` is the `Threads` setting: 1 is one thread, 0 leaves the number to the
// processors (counted only once the site turns out large enough for threads).
std::int32_t SearchSite(const SearchContext& context, const SearchQuery& query,
                        unsigned threadsSetting);

}  // namespace sitefind

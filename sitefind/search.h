// The search itself: the walk from the context's root, each offered page matched, each hit
// written as its list line.
#pragma once

#include "sitefind/match.h"
#include "sitefind/search_context.h"

namespace sitefind {

void SearchSite(SearchContext& context, const SearchQuery& query);

}  // namespace sitefind

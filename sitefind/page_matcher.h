// Reads one page and decides whether it is a hit; for a hit, gathers what its list line shows.
// The page is read through one buffer of fixed size (see TextWindows), kept from one page to the
// next, so memory stays the same whatever the size of the pages.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"
#include "sitefind/match.h"
#include "sitefind/page_facts.h"
#include "sitefind/text_windows.h"

namespace sitefind {

class PageMatcher {
 public:
  explicit PageMatcher(const SearchQuery& query);

  // Reads the page opened for reading; a hit when the words occur in its text (its bytes up to
  // the first zero byte, in any letter case the folding knows) as the query's mode asks. A page
  // that could not be opened (an empty optional) is no hit.
  std::optional<PageFacts> MatchFile(std::optional<platform::FileReader> page);

 private:
  TextWindows windows_;
  WordTally words_;
};

}  // namespace sitefind

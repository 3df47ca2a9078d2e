// Reads one page and decides whether it is a hit. Keeps its buffers from one page to the next,
// so a walk over many pages allocates only when a page is larger than every page before it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sitefind/match.h"
#include "sitefind/report.h"

namespace sitefind {

class PageMatcher {
 public:
  // Reads the file at `path`; a hit when the words occur in its text (its bytes up to the first
  // zero byte, folded) as the query's mode asks. A file that cannot be opened or sized (a file
  // too large to hold counts so) is no hit.
  std::optional<Hit> MatchFile(const std::string& path, const SearchQuery& query);

  // The same, except that a page too large to hold throws std::bad_alloc (with the buffers
  // released), so that a caller matching pages side by side can match it again alone.
  std::optional<Hit> MatchFileOrThrow(const std::string& path, const SearchQuery& query);

 private:
  std::optional<Hit> MatchHeldFile(const std::string& path, const SearchQuery& query);

  std::string asRead_;  // the file's bytes as stored
  std::string folded_;  // its text folded to capitals
};

}  // namespace sitefind

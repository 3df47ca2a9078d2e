// The word test of one page: do the search words occur in its text, in any letter case the
// folding knows?
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sitefind/text_finder.h"

namespace sitefind {

// Only the exact mode text "and" asks for every word; "or" and any other text (AND included)
// ask for at least one.
enum class MatchMode { kAnyWord, kEveryWord };

MatchMode ModeFromText(std::string_view modeText);

// The search words, prepared once for the whole walk; each distinct word once.
struct SearchQuery {
  SearchQuery(std::span<const std::string> words, std::string_view modeText);

  std::vector<TextFinder> words;
  MatchMode mode;
};

// The words found so far in the windows of one page, and the answer they give: with "and" a page
// matches when every word occurs, otherwise when at least one does; anywhere, inside longer
// words, in markup and scripts alike.
class WordTally {
 public:
  explicit WordTally(const SearchQuery& query);

  // Starts on a new page: no word found.
  void Reset();
  // Looks for the words not found yet in the next window of the page. In the last window
  // (`last`), with "and", the first word still missing ends the look: the page is no hit.
  void Look(std::string_view window, bool last);
  // True once the windows seen make the page a hit; later windows cannot change that.
  bool hit() const;

 private:
  const SearchQuery& query_;
  std::vector<bool> found_;
  std::size_t missing_;
};

// True when the words occur in the text as the mode asks.
bool Matches(std::string_view text, const SearchQuery& query);

}  // namespace sitefind

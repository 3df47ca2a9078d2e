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

// True when the words occur in the text as the mode asks: anywhere, inside longer words, in
// markup and scripts alike. Stops at the first word that decides the answer.
bool Matches(std::string_view text, const SearchQuery& query);

}  // namespace sitefind

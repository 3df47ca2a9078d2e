#include "sitefind/match.h"

namespace sitefind {

MatchMode ModeFromText(std::string_view modeText) {
  return modeText == "and" ? MatchMode::kEveryWord : MatchMode::kAnyWord;
}

SearchQuery::SearchQuery(std::span<const std::string> searchWords, std::string_view modeText)
    : mode(ModeFromText(modeText)) {
  words.reserve(searchWords.size());
  for (const std::string& word : searchWords) words.emplace_back(word);
}

bool Matches(std::string_view text, const SearchQuery& query) {
  bool matched = false;
  for (const TextFinder& word : query.words) {
    if (word.IsIn(text)) {
      matched = true;
      if (query.mode == MatchMode::kAnyWord) return true;
    } else if (query.mode == MatchMode::kEveryWord) {
      return false;
    }
  }
  return matched;
}

}  // namespace sitefind

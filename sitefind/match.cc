#include "sitefind/match.h"

#include <string_view>
#include <unordered_set>

namespace sitefind {

MatchMode ModeFromText(std::string_view modeText) {
  return modeText == "and" ? MatchMode::kEveryWord : MatchMode::kAnyWord;
}

SearchQuery::SearchQuery(std::span<const std::string> searchWords, std::string_view modeText)
    : mode(ModeFromText(modeText)) {
  // A word given twice is searched for once: the answer is the same, and a request of many
  // repeated words costs no more than one of each.
  std::unordered_set<std::string_view> seen;
  for (const std::string& word : searchWords) {
    if (seen.insert(word).second) words.emplace_back(word);
  }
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

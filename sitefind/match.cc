#include "sitefind/match.h"

#include <algorithm>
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

WordTally::WordTally(const SearchQuery& query)
    : query_(query), found_(query.words.size()), missing_(query.words.size()) {}

void WordTally::Reset() {
  std::fill(found_.begin(), found_.end(), false);
  missing_ = found_.size();
}

void WordTally::Look(std::string_view window, bool last) {
  for (std::size_t i = 0; i < found_.size() && !hit(); ++i) {
    if (found_[i]) continue;
    if (query_.words[i].IsIn(window)) {
      found_[i] = true;
      --missing_;
    } else if (last && query_.mode == MatchMode::kEveryWord) {
      return;
    }
  }
}

bool WordTally::hit() const {
  // "or" is decided by the first word found, "and" by the last one.
  if (query_.mode == MatchMode::kAnyWord) return missing_ < found_.size();
  return missing_ == 0 && !found_.empty();
}

bool Matches(std::string_view text, const SearchQuery& query) {
  WordTally tally(query);
  tally.Look(text, true);
  return tally.hit();
}

}  // namespace sitefind

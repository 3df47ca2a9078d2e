// The search words of a request and the way the page shows them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sitefind {

// Folds the search text to capitals and cuts it at every blank; empty parts are dropped.
// Duplicates stay, in text order. Tabs and other characters stay inside words.
std::vector<std::string> SplitWords(std::string_view searchText);

// "<B>word</B>" for each word, with " mode " between two words; words and mode escaped for
// HTML, since they are the visitor's own text.
std::string SearchDisplay(const std::vector<std::string>& words, std::string_view modeText);

}  // namespace sitefind

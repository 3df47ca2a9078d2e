/*
 * Turns the visitor's text into folded search words, and joins words into the HTML that shows them
 * with the mode between.
 */
#include "sitefind/search_words.h"

#include "sitefind/fold.h"
#include "toolkit/escape.h"

namespace sitefind {

std::vector<std::string> SplitWords(std::string_view searchText) {
  // The folding covers a..z as well, so no separate ASCII upper-casing is needed.
  std::string folded(searchText);
  UpperCaseLatin1(folded);

  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= folded.size()) {
    std::size_t blank = folded.find(' ', start);
    if (blank == std::string::npos) blank = folded.size();
    if (blank > start) words.push_back(folded.substr(start, blank - start));
    // Stepping past the end, to size + 1, is what ends the loop. After two blanks in a row, the
    // second is found at start itself, so no empty word is stored.
    start = blank + 1;
  }
  return words;
}

std::string SearchDisplay(const std::vector<std::string>& words, std::string_view modeText) {
  const std::string mode = toolkit::HtmlAttributeEscape(modeText);
  std::string display;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) display += " " + mode + " ";
    display += "<B>" + toolkit::HtmlAttributeEscape(words[i]) + "</B>";
  }
  return display;
}

}  // namespace sitefind

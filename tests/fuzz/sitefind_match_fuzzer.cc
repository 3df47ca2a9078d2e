// sitefind's match and report on arbitrary page bytes: the word finder agrees with a plain
// search, and a page that matches gives its link text and its list line.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "sitefind/fold.h"
#include "sitefind/match.h"
#include "sitefind/page_facts.h"
#include "sitefind/page_matcher.h"
#include "sitefind/report.h"
#include "sitefind/search_words.h"
#include "sitefind/text_finder.h"
#include "tests/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool every = input.ConsumeBool();
  const std::string searchText = input.ConsumeRandomLengthString(48);
  const std::string page = input.ConsumeRemainingBytesAsString();

  const std::vector<std::string> words = sitefind::SplitWords(searchText);
  (void)sitefind::SearchDisplay(words, every ? "and" : "or");
  std::string folded;
  sitefind::FoldInto(page, folded);
  for (const std::string& word : words) {
    if (sitefind::TextFinder(word).Find(folded) != folded.find(word)) std::abort();
  }
  // The facts gathered window by window are those of the page held whole.
  const std::size_t overlap = sitefind::PageFactsFinder::Overlap();
  const std::size_t window = overlap + 1 + size % 64;
  sitefind::PageFactsFinder windowed;
  for (std::size_t start = 0;; start += window - overlap) {
    windowed.Look(std::string_view(page).substr(start, window), start);
    if (start + window >= page.size()) break;
  }
  if (windowed.Facts() != sitefind::FactsOf(page)) std::abort();

  const std::string name = every ? "page.htm" : "Page.HTML";
  fuzzing::PutFile(name, page);
  const std::string path = fuzzing::FuzzFolderNarrow() + name;
  const sitefind::SearchQuery query(words, every ? "and" : "or");
  sitefind::PageMatcher matcher(query);
  const std::optional<sitefind::PageFacts> hit =
      matcher.MatchFile(platform::FileReader::Open(path));
  if (hit) {
    sitefind::SearchContext context;
    context.root = fuzzing::FuzzFolderNarrow();
    context.rootPrefixLength = static_cast<std::int32_t>(context.root.size());
    context.urlBase = "HTTP://host/";
    if (sitefind::FormatHitLine(context, path, *hit).find('\n') == std::string::npos) std::abort();
  }
  return 0;
}

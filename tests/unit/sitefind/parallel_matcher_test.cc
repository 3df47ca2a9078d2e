// Pages matched on several threads come back in the order they were offered.
#include "sitefind/parallel_matcher.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sitefind/page_matcher.h"
#include "tests/support/scratch_folder.h"

namespace sitefind {
namespace {

using cgitest::ScratchFolder;
using Lines = std::vector<std::pair<std::string, std::string>>;

// Pages of very different sizes, so that later pages are often finished before earlier ones;
// every third one is no hit, and a few cannot be read.
std::vector<std::string> MakePages(const ScratchFolder& tree) {
  std::vector<std::string> paths;
  for (int i = 0; i < 300; ++i) {
    const std::string number = std::to_string(i);
    std::string page = "<h><title>Page ";
    page += number;
    page += "</title>";
    page.append(i % 7 == 0 ? 200000 : 10, 'x');
    page += i % 3 == 0 ? "dog" : "cat";
    std::string name = "p";
    name += number;
    name += ".htm";
    if (i % 50 != 49) tree.Write(name, page);
    paths.push_back(tree.NarrowFolderText() + name);
  }
  return paths;
}

TEST(ParallelMatcher, HandsBackHitsInOfferingOrder) {
  ScratchFolder tree;
  const std::vector<std::string> paths = MakePages(tree);
  const std::vector<std::string> words{"CAT"};
  const SearchQuery query(words, "or");

  Lines expected;
  PageMatcher matcher;
  for (const std::string& path : paths) {
    if (auto hit = matcher.MatchFile(path, query)) expected.emplace_back(path, hit->linkText);
  }
  ASSERT_EQ(expected.size(), 196u);

  struct Setup {
    unsigned threads;
    std::size_t window;
  };
  // A window of one page, one shorter than the threads, and wide enough for every page; and no
  // thread at all (the system gave none), where the offering thread matches each page itself.
  for (const Setup setup : {Setup{2, 1}, Setup{4, 3}, Setup{4, 16}, Setup{3, 1000}, Setup{0, 4}}) {
    Lines lines;
    ParallelMatcher parallel(query, setup.threads, setup.window,
                             [&lines](const std::string& path, const Hit& hit) {
                               lines.emplace_back(path, hit.linkText);
                             });
    for (const std::string& path : paths) parallel.Offer(path);
    parallel.Finish();
    EXPECT_EQ(lines, expected) << setup.threads << " threads, window " << setup.window;
  }
}

TEST(ParallelMatcher, StopsCleanlyWithoutFinishing) {
  ScratchFolder tree;
  const std::vector<std::string> paths = MakePages(tree);
  const std::vector<std::string> words{"CAT"};
  const SearchQuery query(words, "or");
  std::size_t hits = 0;
  {
    ParallelMatcher parallel(query, 4, 8, [&hits](const std::string&, const Hit&) { ++hits; });
    for (const std::string& path : paths) parallel.Offer(path);
  }
  // Pages handed back while offering are the first ones, in order; the rest are dropped.
  EXPECT_LE(hits, 196u);
}

}  // namespace
}  // namespace sitefind

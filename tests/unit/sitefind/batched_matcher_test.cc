// Pages matched on several threads come back in the order they were taken.
#include "sitefind/batched_matcher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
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
std::vector<std::string> MakePages(const ScratchFolder& tree, int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    const std::string number = std::to_string(i);
    std::string page = "<h><title>Page " + number + "</title>";
    page.append(i % 7 == 0 ? 300000 : 10, 'x');
    page += i % 3 == 0 ? "dog" : "cat";
    const std::string name = "p" + number + ".htm";
    if (i % 50 != 49) tree.Write(name, page);
    paths.push_back(tree.NarrowFolderText() + name);
  }
  return paths;
}

Lines MatchedAlone(const std::vector<std::string>& paths, const SearchQuery& query) {
  Lines lines;
  PageMatcher matcher(query);
  for (const std::string& path : paths) {
    if (auto facts = matcher.MatchFile(platform::FileReader::Open(path))) {
      lines.emplace_back(path, facts->title.value_or(""));
    }
  }
  return lines;
}

// The pages by their paths, one at a time; `failAt`, when given, is the page that cannot be
// taken (out of memory while walking).
BatchedMatcher::PageSource PagesOf(const std::vector<std::string>& paths,
                                   std::size_t failAt = SIZE_MAX) {
  auto next = std::make_shared<std::size_t>(0);
  return [&paths, next, failAt]() -> std::optional<WalkedPage> {
    if (*next == failAt) throw std::bad_alloc();
    if (*next == paths.size()) return std::nullopt;
    return WalkedPage{paths[(*next)++], 0, nullptr};
  };
}

struct BatchRun {
  Lines lines;
  std::string matchedText;  // what the matched hook made, in the order the batches came back
  std::size_t threads = 0;
};

// Each hit's title on a line, as the matched hook of a run writes it.
std::string TitleLines(const Lines& lines) {
  std::string text;
  for (const auto& line : lines) text += line.second + "\n";
  return text;
}

BatchRun MatchedInBatches(const std::vector<std::string>& paths, const SearchQuery& query,
                          unsigned mostThreads) {
  BatchRun run;
  BatchedMatcher matcher(
      query, mostThreads,
      [&run](const BatchedMatcher::Batch& batch) {
        for (std::size_t i = 0; i < batch.pages.size(); ++i) {
          if (batch.hits[i]) {
            run.lines.emplace_back(batch.pages[i].path, batch.hits[i]->title.value_or(""));
          }
        }
        run.matchedText += batch.text;
      },
      [](BatchedMatcher::Batch& batch) {
        for (const auto& hit : batch.hits) {
          if (hit) batch.text += hit->title.value_or("") + "\n";
        }
      });
  matcher.Run(PagesOf(paths));
  run.threads = matcher.threadsStarted();
  return run;
}

TEST(BatchedMatcher, HandsBackHitsInTheSourcesOrder) {
  ScratchFolder tree;
  // More pages than the queue holds, so the running thread also matches batches itself.
  const int count =
      static_cast<int>(BatchedMatcher::kBatchPages * BatchedMatcher::kMostBatches) + 77;
  const std::vector<std::string> paths = MakePages(tree, count);
  const std::vector<std::string> words{"CAT"};
  const SearchQuery query(words, "or");
  const Lines expected = MatchedAlone(paths, query);
  ASSERT_EQ(expected.size(), 1388u);

  // No thread allowed (the running thread matches everything), one, several, and as many as
  // the processors give.
  for (const unsigned mostThreads : {0u, 1u, 3u, 8u, BatchedMatcher::kByProcessors}) {
    const BatchRun run = MatchedInBatches(paths, query, mostThreads);
    EXPECT_EQ(run.lines, expected) << "at most " << mostThreads << " threads";
    EXPECT_EQ(run.matchedText, TitleLines(expected)) << "at most " << mostThreads << " threads";
    EXPECT_LE(run.threads, mostThreads == BatchedMatcher::kByProcessors
                               ? std::thread::hardware_concurrency()
                               : mostThreads);
  }
}

TEST(BatchedMatcher, MatchesASmallSiteOnTheRunningThreadAlone) {
  ScratchFolder tree;
  const std::vector<std::string> paths = MakePages(
      tree,
      static_cast<int>(BatchedMatcher::kBatchPages * BatchedMatcher::kBatchesBeforeThreads) - 1);
  const std::vector<std::string> words{"CAT"};
  const SearchQuery query(words, "or");
  const BatchRun run = MatchedInBatches(paths, query, 8);
  EXPECT_EQ(run.lines, MatchedAlone(paths, query));
  EXPECT_EQ(run.threads, 0u);
}

// A failure while taking pages or while handing a batch back comes out of Run after the batches
// before it were handed back, whole and in order, and the threads stop cleanly.
TEST(BatchedMatcher, FailuresComeOutAfterTheBatchesBefore) {
  ScratchFolder tree;
  const std::vector<std::string> paths = MakePages(tree, 600);
  const std::vector<std::string> words{"CAT"};
  const SearchQuery query(words, "or");
  const std::size_t batch = BatchedMatcher::kBatchPages;
  struct Case {
    std::size_t failAt;     // the page the source cannot take
    std::size_t sinkFails;  // the batch whose hand-back throws
    std::size_t handedBack;
  };
  const Case cases[] = {
      {3 * batch + 4, SIZE_MAX, 3 * batch},
      {SIZE_MAX, 5, 6 * batch},
  };
  for (const Case& c : cases) {
    for (const unsigned mostThreads : {1u, 4u}) {
      std::vector<std::string> seen;
      std::size_t batches = 0;
      {
        BatchedMatcher matcher(query, mostThreads, [&](const BatchedMatcher::Batch& handed) {
          for (const auto& page : handed.pages) seen.push_back(page.path);
          if (batches++ == c.sinkFails) throw std::bad_alloc();
        });
        EXPECT_THROW(matcher.Run(PagesOf(paths, c.failAt)), std::bad_alloc);
      }
      EXPECT_EQ(seen, std::vector<std::string>(paths.begin(),
                                               paths.begin() + static_cast<long>(c.handedBack)))
          << "fail at page " << c.failAt << ", batch " << c.sinkFails << ", " << mostThreads
          << " threads";
    }
  }
}

}  // namespace
}  // namespace sitefind

// The walk: which names are offered, in which order, and that links back up end.
#include "sitefind/walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "tests/support/scratch_folder.h"

namespace sitefind {
namespace {

using cgitest::ScratchFolder;
const char kSeparator = platform::kFolderSeparatorNarrow;

// Collects the paths in the order the walk hands them over and checks the page inside the
// callback, so a test that calls this also tests opening and naming what it finds. The result is
// left unsorted; a caller that needs a fixed order sorts it.
std::vector<std::string> Walked(const std::string& root) {
  std::vector<std::string> paths;
  WalkFolder(root, SearchExtensions(), [&](const WalkedPage& page) {
    // The page opens relative to its folder as by its path.
    EXPECT_TRUE(page.Open()) << page.path;
    // nameStart is the index in path where the name begins, so the path from there on has to equal
    // name().
    EXPECT_EQ(page.path.substr(page.nameStart), page.name());
    paths.push_back(page.path);
  });
  return paths;
}

TEST(SearchedExtension, ComparesTheLastExtensionUpperCased) {
  struct Case {
    std::string name;
    bool searched;
  };
  // The whole last extension has to match: x.aspx and x.ht fail although they resemble .asp and
  // .htm. x.bak.htm passes because what stands before the last dot plays no part, and .htm passes
  // with nothing before its dot.
  const Case cases[] = {
      {"Report.HTM", true}, {"index.html", true}, {"page.Asp", true}, {".htm", true},
      {"x.htm~", false},    {"x.shtml", false},   {"x.aspx", false},  {"x.htm.bak", false},
      {"x", false},         {"x.", false},        {"x.ht", false},    {"x.bak.htm", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasSearchedExtension(c.name, SearchExtensions()), c.searched) << c.name;
  }
}

TEST(WalkFolder, VisitsSubFoldersBetweenTheirNeighbours) {
  ScratchFolder tree;
  tree.Write("a.htm", "a");
  tree.Write("sub/inner.html", "s");
  tree.Write("sub/deeper/deep.asp", "d");
  tree.Write("c.htm", "c");
  tree.Write("notes.txt", "n");
  tree.MakeFolder("folder.htm");  // a folder with a page's name is never a page

  // The listing order is the file system's own: build the expectation from it, depth first.
  std::vector<std::string> expected;
  // A lambda has no name for itself inside its body, so it receives itself as the first argument.
  // The return type is written out because the lambda is called again before a type could be
  // deduced.
  const auto expect = [&](const auto& self, const std::filesystem::path& folder,
                          const std::string& text) -> void {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      // Asking for a folder first sends folder.htm into the recursion, where it adds nothing
      // because it is empty.
      if (entry.is_directory()) {
        self(self, entry.path(), text + name + platform::kFolderSeparatorNarrow);
      } else if (HasSearchedExtension(name, SearchExtensions())) {
        expected.push_back(text + name);
      }
    }
  };
  expect(expect, tree.path(), tree.NarrowFolderText());

  // These are a.htm, c.htm, sub/inner.html and sub/deeper/deep.asp. The fixed count catches an
  // expectation that came out too short, which would otherwise agree with a walk that misses the
  // same files.
  EXPECT_EQ(expected.size(), 4u);
  EXPECT_EQ(Walked(tree.NarrowFolderText()), expected);
}

TEST(WalkFolder, MissingOrEmptyRootVisitsNothing) {
  ScratchFolder tree;
  tree.MakeFolder("empty");
  EXPECT_TRUE(Walked(tree.NarrowFolderText() + "empty" + kSeparator).empty());
  EXPECT_TRUE(Walked(tree.NarrowFolderText() + "missing" + kSeparator).empty());
}

TEST(WalkFolder, LinksBackUpAreNotEnteredAgain) {
  ScratchFolder tree;
  tree.Write("site/top.htm", "t");
  tree.Write("site/sub/page.htm", "p");
  // One link leads to the root of the walk, the other to the folder that holds the link itself;
  // entering either again and again would never end.
  if (!tree.MakeFolderLink("site/sub/up", tree.path() / "site") ||
      !tree.MakeFolderLink("site/sub/self", tree.path() / "site/sub")) {
    GTEST_SKIP() << "no folder links here";
  }
  const std::string root = tree.NarrowFolderText() + "site" + kSeparator;

  std::vector<std::string> walked = Walked(root);
  std::sort(walked.begin(), walked.end());
  EXPECT_EQ(walked,
            (std::vector<std::string>{root + "sub" + kSeparator + "page.htm", root + "top.htm"}));
}

TEST(WalkFolder, FollowsLinksToOtherFoldersEachTime) {
  ScratchFolder tree;
  tree.Write("shared/common.htm", "c");
  tree.MakeFolder("site");
  // The shared folder lies outside the walked root, so common.htm is reached through the links
  // alone. Neither link leads to a folder above itself, so both are entered and one file gives two
  // paths.
  if (!tree.MakeFolderLink("site/one", tree.path() / "shared") ||
      !tree.MakeFolderLink("site/two", tree.path() / "shared")) {
    GTEST_SKIP() << "no folder links here";
  }
  const std::string root = tree.NarrowFolderText() + "site" + kSeparator;

  std::vector<std::string> walked = Walked(root);
  std::sort(walked.begin(), walked.end());
  EXPECT_EQ(walked, (std::vector<std::string>{root + "one" + kSeparator + "common.htm",
                                              root + "two" + kSeparator + "common.htm"}));
}

// Helpers that list folders ahead change nothing the walk gives: the same pages in the same
// order, links back up still not entered, over enough folders that the helpers list many.
TEST(SiteWalk, HelpersListingAheadGiveTheSamePages) {
  ScratchFolder tree;
  // Four by four by five folders give 80 files named page.htm, and 16 more pages, b0.html to
  // b3.html in each a folder, lie beside the b folders.
  for (int a = 0; a < 4; ++a) {
    for (int b = 0; b < 4; ++b) {
      for (int c = 0; c < 5; ++c) {
        const std::string folder = "site/a" + std::to_string(a) + "/b" + std::to_string(b) + "/c" +
                                   std::to_string(c) + "/";
        tree.Write(folder + "page.htm", "p");
        tree.Write(folder + "other.txt", "o");
      }
      tree.Write("site/a" + std::to_string(a) + "/b" + std::to_string(b) + ".html", "b");
    }
  }
  // A link back up is not entered; one to a folder beside is walked there once more.
  const bool linked = tree.MakeFolderLink("site/a1/b2/c3/up", tree.path() / "site/a1") &&
                      tree.MakeFolderLink("site/a0/b0/c0/side", tree.path() / "site/a3/b3");
  const std::string root = tree.NarrowFolderText() + "site" + kSeparator;
  const std::vector<std::string> alone = Walked(root);
  // 16 * 6 is 96. The side link adds the five pages below a3/b3, giving 101; b3.html lies beside
  // that folder, not in it, and is not counted again. If just the first link could be made, 96
  // still holds, since that one is not entered.
  ASSERT_EQ(alone.size(), linked ? 16u * 6u + 5u : 16u * 6u);

  // Threads interleave differently from run to run, so the comparison is repeated.
  for (int run = 0; run < 5; ++run) {
    SiteWalk walk(root, SearchExtensions());
    std::atomic<bool> ended{false};
    std::vector<std::thread> helpers;
    for (int i = 0; i < 3; ++i) {
      // The helpers use walk and ended by reference, so they have to be joined before this run's
      // block ends. On false they yield and ask again until ended is set.
      helpers.emplace_back([&] {
        while (!ended) {
          if (!walk.ListOneAhead()) std::this_thread::yield();
        }
      });
    }
    std::vector<std::string> paths;
    while (const auto page = walk.Next()) paths.push_back(page->path);
    // Has to be set before the joins, because the helpers loop until they see it.
    ended = true;
    for (std::thread& helper : helpers) helper.join();
    EXPECT_EQ(paths, alone) << "run " << run;
  }
}

}  // namespace
}  // namespace sitefind

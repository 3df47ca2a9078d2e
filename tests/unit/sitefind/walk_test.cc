// The walk: which names are offered, in which order, and that links back up end.
#include "sitefind/walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "temp_tree.h"

namespace sitefind {
namespace {

using testing::TempTree;
const char kSeparator = platform::kFolderSeparatorNarrow;

std::vector<std::string> Walked(const std::string& root) {
  std::vector<std::string> paths;
  WalkFolder(root, SearchExtensions(), [&](const WalkedPage& page) {
    // The page opens relative to its folder as by its path.
    EXPECT_TRUE(page.Open()) << page.path;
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
  TempTree tree;
  tree.File("a.htm", "a");
  tree.File("sub/inner.html", "s");
  tree.File("sub/deeper/deep.asp", "d");
  tree.File("c.htm", "c");
  tree.File("notes.txt", "n");
  tree.Folder("folder.htm");  // a folder with a page's name is never a page

  // The listing order is the file system's own: build the expectation from it, depth first.
  std::vector<std::string> expected;
  const auto expect = [&](const auto& self, const std::filesystem::path& folder,
                          const std::string& text) -> void {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_directory()) {
        self(self, entry.path(), text + name + platform::kFolderSeparatorNarrow);
      } else if (HasSearchedExtension(name, SearchExtensions())) {
        expected.push_back(text + name);
      }
    }
  };
  expect(expect, tree.path(), tree.Root());

  EXPECT_EQ(expected.size(), 4u);
  EXPECT_EQ(Walked(tree.Root()), expected);
}

TEST(WalkFolder, MissingOrEmptyRootVisitsNothing) {
  TempTree tree;
  tree.Folder("empty");
  EXPECT_TRUE(Walked(tree.Root() + "empty" + kSeparator).empty());
  EXPECT_TRUE(Walked(tree.Root() + "missing" + kSeparator).empty());
}

TEST(WalkFolder, LinksBackUpAreNotEnteredAgain) {
  TempTree tree;
  tree.File("site/top.htm", "t");
  tree.File("site/sub/page.htm", "p");
  if (!tree.Link("site/sub/up", tree.path() / "site") ||
      !tree.Link("site/sub/self", tree.path() / "site/sub")) {
    GTEST_SKIP() << "no folder links here";
  }
  const std::string root = tree.Root() + "site" + kSeparator;

  std::vector<std::string> walked = Walked(root);
  std::sort(walked.begin(), walked.end());
  EXPECT_EQ(walked,
            (std::vector<std::string>{root + "sub" + kSeparator + "page.htm", root + "top.htm"}));
}

TEST(WalkFolder, FollowsLinksToOtherFoldersEachTime) {
  TempTree tree;
  tree.File("shared/common.htm", "c");
  tree.Folder("site");
  if (!tree.Link("site/one", tree.path() / "shared") ||
      !tree.Link("site/two", tree.path() / "shared")) {
    GTEST_SKIP() << "no folder links here";
  }
  const std::string root = tree.Root() + "site" + kSeparator;

  std::vector<std::string> walked = Walked(root);
  std::sort(walked.begin(), walked.end());
  EXPECT_EQ(walked, (std::vector<std::string>{root + "one" + kSeparator + "common.htm",
                                              root + "two" + kSeparator + "common.htm"}));
}

}  // namespace
}  // namespace sitefind

// Which search roots and link bases a request may choose.
#include "sitefind/search_root.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace sitefind {
namespace {

using cgitest::ScratchFolder;

// Three checks on what a request may ask for are tested here, each with a table of inputs and
// expected answers. The first two judge text alone: whether one path lies within another, and
// whether an address may serve as a link base. The last depends on real folders and links, so its
// test builds a scratch tree first.
TEST(IsSameOrBelow, DecidesOnFolderBoundaries) {
  struct Case {
    std::string path, folder;
    bool below;
  };
  // A shared beginning is not enough: after the folder's text the path must end or go on with a
  // slash, so docs2 is not in docs. The root folder holds every absolute path, and an empty folder
  // holds none.
  const Case cases[] = {
      {"/web/docs", "/web/docs", true},   {"/web/docs/a/b", "/web/docs", true},
      {"/web/docs2", "/web/docs", false}, {"/web", "/web/docs", false},
      {"/anything", "/", true},           {"/web/docs", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSameOrBelow(c.path, c.folder), c.below) << c.path << " in " << c.folder;
  }
}

TEST(IsSafeRootUrl, AllowsRelativeAndHttpAddressesOnly) {
  struct Case {
    std::string url;
    bool safe;
  };
  // Only http and https pass as schemes, in any letter case. Blanks and control characters are
  // refused wherever they stand, so a scheme hidden behind a blank or split by a tab does not pass
  // as a relative address.
  const Case cases[] = {
      {"/docs", true},
      {"docs/sub", true},
      {"//other.host/docs", true},
      {"http://host/docs", true},
      {"HTTPS://host", true},
      {"HtTp:x", true},
      {"a/b:c", true},  // the ':' comes after a '/', so there is no scheme
      {"1a:b", true},   // a scheme begins with a letter
      {"javascript:alert(1)", false},
      {"JavaScript:alert(1)", false},
      {"vbscript:x", false},
      {"data:text/html,x", false},
      {"httpx://host", false},
      {" javascript:alert(1)", false},
      {"java\tscript:alert(1)", false},
      {"/docs\n", false},
      {"/a b", false},
      {"/a\x7F", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSafeRootUrl(c.url), c.safe) << c.url;
  }
}

TEST(IsAllowedSearchRoot, OnlyInsideTheDocumentRootOrListedFolders) {
  ScratchFolder tree;
  tree.MakeFolder("web/site/sub");
  tree.MakeFolder("web2");
  tree.MakeFolder("listed/deep");
  tree.MakeFolder("elsewhere");
  const bool linked = tree.MakeFolderLink("web/escape", tree.path() / "elsewhere");
  const std::string top = tree.path().string();
  const std::optional<std::string> documentRoot = top + "/web";
  // The first listed folder is never created, so the check has to get past an entry that does not
  // exist to reach the second.
  const std::vector<std::string> listed = {top + "/missing", top + "/listed"};

  struct Case {
    std::string requested;
    bool allowed;
  };
  // The answer depends on where a path leads, so dots that climb out of the root are refused and
  // dots that stay inside are allowed. A folder that does not exist is refused even below the
  // root.
  const Case cases[] = {
      {top + "/web", true},
      {top + "/web/", true},
      {top + "/web/site/sub", true},
      {top + "/web/site/../site", true},
      {top + "/web/../elsewhere", false},
      {top + "/web/escape", false},  // a link inside that leads outside
      {top + "/web2", false},        // shares the text, not the folder
      {top + "/listed/deep", true},
      {top + "/elsewhere", false},
      {top + "/web/missing", false},
  };
  for (const Case& c : cases) {
    // Without the link this path would not exist and would be refused for that reason, so the case
    // would pass without testing links.
    if (!linked && c.requested.ends_with("escape")) continue;
    EXPECT_EQ(IsAllowedSearchRoot(c.requested, documentRoot, listed), c.allowed) << c.requested;
  }
  // With no document root and no listed folders, even an existing folder is refused.
  EXPECT_FALSE(IsAllowedSearchRoot(top + "/web", std::nullopt, {}));
}

}  // namespace
}  // namespace sitefind

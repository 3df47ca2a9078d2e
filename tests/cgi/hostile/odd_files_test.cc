// Files of the site in odd shapes: pages, option lists and guard files of 0 to 3 bytes, without
// a line end or of zero bytes only; link loops and a tree deeper than the path limit under
// sitefind; search roots that leave the site through links.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/cgi/hostile/hostile_site.h"

namespace hostile {
namespace {

using namespace std::string_literals;

const std::vector<std::string> kOddContents = {"",
                                               "a",
                                               "ab",
                                               "abc",
                                               "\0"s,
                                               "\0\0\0"s,
                                               "\r",
                                               "\n",
                                               "\r\n",
                                               "\n\r",
                                               "\xFF",
                                               "\xFF\xFE",
                                               "\xFF\xFE\0"s,
                                               "\xFE\xFF",
                                               "\xEF\xBB\xBF",
                                               "\xEF\xBB\xBFx",
                                               "\xEF\xBB\xBF\0"s,
                                               "<$$",
                                               "<$$EXPANDFILE:",
                                               "$$>",
                                               "<$$EXPANDFILE:Colors.opt",
                                               "<$$EXPANDFILE:$$>",
                                               "<$$EXPANDFILE:odd$$>",
                                               "+",
                                               "+A",
                                               "SERVER=",
                                               "\t",
                                               std::string(4096, '\0'),
                                               std::string(70000, '\n')};

class OddFiles : public HostileSite {
 protected:
  ~OddFiles() override { RecordProperty("requests", requests()); }
};

TEST_F(OddFiles, EveryFileTheProgramsReadInOddShapes) {
  struct Target {
    const char* file;  // below the working directory
    std::string program, query;
  };
  const Target targets[] = {
      {"html/page.htm", "pageserve", "base=site1&filename=page.htm"},
      {"html/Colors.opt", "pageserve", "base=site1&filename=page.htm"},
      {"site1/htmlpath", "pageserve", "base=site1&filename=page.htm"},
      {"site1/BRENNICOR.SEC", "pageserve", "base=site1&filename=page.htm"},
      {"site1/validusers.txt", "pageserve", "base=site1&filename=page.htm"},
      {"site1/BRENNICOR.SEC", "formpost", "base=site1&BNUSERID=u&BNPASSWORD=p"},
      {"site1/validusers.txt", "formpost", "base=site1&BNUSERID=REMOTE_USER"},
      {"site1/Passwrd", "formpost", "base=site1&BNUSERID=u&BNPASSWORD=p"},
      {"html/page.htm", "sitefind", "searchstring=zq9+a"},
      {"site1/BRENNICOR.SEC", "sitefind", "base=site1&searchstring=zq9"},
  };
  const std::string page = cgitest::ReadFile(Pages() / "page.htm");
  const std::string list = cgitest::ReadFile(Pages() / "Colors.opt");
  const std::string htmlpath = cgitest::ReadFile(Work() / "site1/htmlpath");
  for (const Target& target : targets) {
    for (const std::string& content : kOddContents) {
      SCOPED_TRACE(std::string(target.file) + " by " + target.program + ", " +
                   std::to_string(content.size()) + " bytes: " + content.substr(0, 20));
      cgitest::WriteFile(Work() / target.file, content);
      Environment environment = Get(target.query);
      environment.emplace_back("REMOTE_USER", "ann");
      ExpectAnswered(target.program, environment);
    }
    // Put the site back as it was.
    fs::remove(Work() / target.file);
    cgitest::WriteFile(Pages() / "page.htm", page);
    cgitest::WriteFile(Pages() / "Colors.opt", list);
    cgitest::WriteFile(Work() / "site1/htmlpath", htmlpath);
  }
}

TEST_F(OddFiles, LinkLoopsUnderTheSearchRoot) {
  fs::create_directories(Pages() / "a/b");
  cgitest::WriteFile(Pages() / "a/b/deep.htm", "<title>Deep</title>zq9");
  fs::create_directory_symlink(Pages(), Pages() / "a/b/up");       // back to the root
  fs::create_directory_symlink(Pages() / "a", Pages() / "a/b/a");  // back one level up
  fs::create_directory_symlink(".", Pages() / "a/self");           // to itself
  fs::create_directory_symlink("x2", Pages() / "x1");              // two links at each other
  fs::create_directory_symlink("x1", Pages() / "x2");
  fs::create_directory_symlink("missing", Pages() / "dangling");
  const cgitest::Run run = ExpectAnswered("sitefind", Get("searchstring=zq9"));
  EXPECT_NE(run.output.find("Site page"), std::string::npos);
  EXPECT_NE(run.output.find("/a/b/deep.htm\""), std::string::npos);
}

// Makes a chain of folders whose full path is far longer than the platform's path limit, with
// a page at every level. Each level is made relative to the one before, so that no call ever
// needs the whole path.
void MakeDeepTree(const fs::path& top, int levels) {
  const fs::path previous = fs::current_path();
  fs::current_path(top);
  for (int level = 0; level < levels; ++level) {
    cgitest::WriteFile("level.htm", "<title>Level " + std::to_string(level) + "</title>zq9");
    const std::string name(200, static_cast<char>('a' + level % 26));
    fs::create_directory(name);
    fs::current_path(name);
  }
  fs::current_path(previous);
}

// Removes a folder with a tool that does not need whole paths either.
class DeepTreeRemover {
 public:
  explicit DeepTreeRemover(fs::path folder) : folder_(std::move(folder)) {}
  ~DeepTreeRemover() { (void)std::system(("rm -rf '" + folder_.string() + "'").c_str()); }
  DeepTreeRemover(const DeepTreeRemover&) = delete;
  DeepTreeRemover& operator=(const DeepTreeRemover&) = delete;

 private:
  fs::path folder_;
};

TEST_F(OddFiles, TreeDeeperThanThePathLimit) {
  const DeepTreeRemover remover(Pages() / "deep");
  fs::create_directories(Pages() / "deep");
  MakeDeepTree(Pages() / "deep", 40);  // 40 levels of 201 bytes: about 8000 bytes of path
  const cgitest::Run run = ExpectAnswered("sitefind", Get("searchstring=zq9"));
  EXPECT_NE(run.output.find("Site page"), std::string::npos);
  // The levels within the limit are listed.
  std::size_t levels = 0;
  for (std::size_t at = 0; (at = run.output.find("/level.htm\"", at)) != std::string::npos; ++at) {
    ++levels;
  }
  EXPECT_GE(levels, 10u);
  EXPECT_LT(levels, 40u);
}

TEST_F(OddFiles, SearchRootsThatLeaveTheSiteThroughLinks) {
  // Links in the site's own folders are the site's choice and the walk follows them; a request
  // that names a folder reached through one is refused as a search root all the same, so its
  // targets and address are never used.
  fs::create_directory_symlink(Outside(), Pages() / "out");
  fs::create_directory_symlink(Top(), Pages() / "top");
  const std::string pages = Pages().string();
  const std::string withoutRoot = Run("sitefind", Get("searchstring=zq9")).output;
  for (const std::string& root : {pages + "/out", pages + "/out/", pages + "/top/outside",
                                  pages + "/out/..", pages + "/top"}) {
    SCOPED_TRACE("DOCUMENT_ROOT=" + root);
    const cgitest::Run run =
        Run("sitefind", Get("searchstring=zq9&DOCUMENT_ROOT=" + root +
                            "&DIAGRAM_TARGET=EvilTarget&NONDIAGRAM_TARGET=EvilTarget"
                            "&SEARCH_ROOT_URL=http://evil.example"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, withoutRoot);
  }
}

}  // namespace
}  // namespace hostile

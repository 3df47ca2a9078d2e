// Names the system gives the programs (the working directory, the entries of a listing) holding
// a backslash or a byte that is not UTF-8: each is used as the very name it is, so a site folder
// below such a working directory keeps its guards, and a page named with a backslash is itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cgi/harness/harness.h"

namespace {

namespace fs = std::filesystem;

// Only POSIX names may hold a backslash or bytes that are not UTF-8.
bool PosixNames() { return !cgitest::UnderEmulator(); }

TEST(SystemNames, ASiteFolderBelowAnOddWorkingDirectoryKeepsItsRefusingAllowList) {
  if (!PosixNames()) GTEST_SKIP() << "Windows names hold neither";
  const std::string notCertified =
      "The requesting server is not certified.\r\nServer name:LOCALHOST";
  struct Case {
    const char* program;
    const char* workingDirectory;
  };
  const Case cases[] = {
      {"pageserve", "a\\b/w"},
      {"pageserve", "caf\xE9/w"},
      {"formpost", "a\\b/w"},
      {"formpost", "caf\xE9/w"},
  };
  for (const Case& c : cases) {
    cgitest::TempFolder root;
    const fs::path work = root.path() / c.workingDirectory;
    cgitest::WriteFile(work / "site1/BRENNICOR.SEC", "SERVER=OTHERHOST;");
    cgitest::WriteFile(work / "site1/htmlpath", cgitest::Utf16Le(u"html"));
    cgitest::WriteFile(work / "html/page.htm", "<html>page</html>");
    // The same folders with the backslash as a separator, or the name in UTF-8: all open.
    const fs::path lookalike =
        root.path() / (c.workingDirectory[0] == 'a' ? "a/b/w" : "caf\xEF\xBF\xBD/w");
    cgitest::WriteFile(lookalike / "html/page.htm", "<html>page</html>");

    const std::string query = "base=site1&filename=page.htm&BNUSERID=x";
    const cgitest::Run run =
        cgitest::RunProgram({c.program, work, cgitest::GetRequest(query), {}, {}});
    EXPECT_EQ(run.status, 0) << c.program << " " << c.workingDirectory;
    EXPECT_NE(run.output.find(notCertified), std::string::npos)
        << c.program << " " << c.workingDirectory << "\n"
        << run.output;
    if (std::string(c.program) == "formpost") {
      EXPECT_FALSE(fs::exists(lookalike / "site1")) << c.workingDirectory;
    }
  }
}

// The lines of a hit list, in a fixed order (the walk follows the listing's order).
std::vector<std::string> HitLines(const std::string& page) {
  std::vector<std::string> lines;
  for (std::size_t at = page.find("<LI>"); at != std::string::npos;
       at = page.find("<LI>", at + 1)) {
    lines.push_back(page.substr(at, page.find("\r\n", at) - at));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(SystemNames, SitefindReadsPagesNamedWithABackslashAsThemselves) {
  if (!PosixNames()) GTEST_SKIP() << "Windows names hold no backslash";
  cgitest::TempFolder root;
  const fs::path web = root.path() / "web";
  cgitest::WriteFile(web / "x/y.htm", "<html><title>In folder x</title>cat");
  cgitest::WriteFile(web / "x\\y.htm", "<html><title>Named x-backslash-y</title>cat");
  cgitest::WriteFile(web / "b\\c.htm", "<html><title>Named b-backslash-c</title>cat");
  fs::create_directories(root.path() / "work");

  const cgitest::Run run =
      cgitest::RunProgram({"sitefind",
                           root.path() / "work",
                           cgitest::GetRequest("searchstring=cat", {{"DOCUMENT_ROOT", web.string()},
                                                                    {"HTTP_HOST", "h"}}),
                           {},
                           {}});
  const std::vector<std::string> expected = {
      "<LI><A HREF=\"HTTP://h/b/c.htm\" TARGET=\"\">Named b-backslash-c</A>",
      "<LI><A HREF=\"HTTP://h/x/y.htm\" TARGET=\"\">In folder x</A>",
      "<LI><A HREF=\"HTTP://h/x/y.htm\" TARGET=\"\">Named x-backslash-y</A>",
  };
  EXPECT_EQ(HitLines(run.output), expected) << run.output;
  EXPECT_NE(run.output.find("Found <B>3</B> hits"), std::string::npos) << run.output;
}

}  // namespace

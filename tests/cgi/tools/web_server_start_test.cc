// Every admin tool started as a web server starts a CGI program (GATEWAY_INTERFACE set, the
// query's words as arguments) refuses at once: exit 2, one line on standard error, nothing on
// standard output, no file touched, standard input unread.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/cgi/harness/harness.h"

namespace {

// Every file below the folder with its bytes.
std::map<std::filesystem::path, std::string> Snapshot(const std::filesystem::path& folder) {
  std::map<std::filesystem::path, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    files[entry.path()] = entry.is_regular_file() ? cgitest::ReadFile(entry.path()) : "<folder>";
  }
  return files;
}

TEST(AdminToolsUnderWebServer, RefuseBeforeDoingAnything) {
  cgitest::TempFolder root;
  const auto made = cgitest::RunProgram(
      {"bnpasswd", root.path(), {}, {}, {"-c", "-b", "Passwrd", "ALICE", "wonderland"}});
  ASSERT_EQ(made.status, 0) << made.errors;
  const auto posted = cgitest::RunProgram({"formpost",
                                           root.path(),
                                           {{"REQUEST_METHOD", "GET"},
                                            {"SERVER_NAME", "localhost"},
                                            {"QUERY_STRING", "BNUSERID=ALICE&BNPASSWORD=wonderland"}},
                                           {},
                                           {}});
  ASSERT_EQ(posted.status, 0);
  const auto before = Snapshot(root.path());
  ASSERT_EQ(before.count(root.path() / "BN_HTML_UPDATE"), 1u) << posted.output;

  struct Case {
    std::string tool;
    std::vector<std::string> arguments;
    std::string gatewayInterface = "CGI/1.1";
  };
  const Case cases[] = {
      {"bnpasswd", {"-b", ".", "EVE", "evil"}},
      {"bnpasswd", {"-D", ".", "ALICE"}},
      {"bnpasswd", {"-c", "--force", "-b", "Passwrd", "EVE", "evil"}},
      {"bnpasswd", {"-c", "-b", "Fresh", "EVE", "evil"}},
      {"bnpasswd", {"-i", "Passwrd", "ALICE"}},
      {"bnpasswd", {"-l", "Passwrd"}},
      {"bnpasswd", {"--help"}},
      {"bnpasswd", {"-D", ".", "ALICE"}, ""},  // set but empty still means a web server
      {"bnforms", {"BN_HTML_UPDATE"}},
      {"bnforms", {"--json", "BN_HTML_UPDATE"}},
      {"bnforms", {"--help"}},
      {"bnsite", {"init", "fresh-site", "--allow", "x"}},
      {"bnsite", {"check", "."}},
      {"bnsite", {"--version"}},
  };
  for (const Case& c : cases) {
    std::string shown = c.tool;
    for (const std::string& argument : c.arguments) shown += " " + argument;
    SCOPED_TRACE(shown + " with GATEWAY_INTERFACE=\"" + c.gatewayInterface + "\"");
    const auto run = cgitest::RunProgram({c.tool,
                                          root.path(),
                                          {{"GATEWAY_INTERFACE", c.gatewayInterface},
                                           {"REQUEST_METHOD", "GET"},
                                           {"QUERY_STRING", "x"}},
                                          "new password\nnew password\n",
                                          c.arguments});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(run.errors.starts_with(c.tool + ": ")) << run.errors;
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
    EXPECT_EQ(Snapshot(root.path()), before);
  }

  // Without the variable the same tool runs (so the refusal is the variable's doing).
  const auto listed = cgitest::RunProgram({"bnpasswd", root.path(), {}, {}, {"-l", "Passwrd"}});
  EXPECT_EQ(listed.status, 0) << listed.errors;
  EXPECT_NE(listed.output.find("ALICE"), std::string::npos);
}

}  // namespace

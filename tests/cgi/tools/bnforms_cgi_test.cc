// bnforms over an update folder that formpost filled.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/cgi/harness/harness.h"

namespace {

// Runs bnforms against an update folder that two real formpost runs have filled, and compares its
// exit status, output and errors. SetUp posts first, then reads the file names, puts them in a
// known order and sets their times, so the tests can rely on names_[0] being bob's newer form and
// names_[1] ann's older one. Tests pass folders relative to root_, and output that covers the
// whole folder comes oldest first, so ann's form leads.
class BnformsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root_.path() / "site1");
    // Two posts; the first gets the later time, so the order is by time and not by name.
    Post("base=site1&BNUSERID=bob&note=l1%0D%0Al2&q=say+%22hi%22%5C", "host-a");
    Post("base=site1&BNUSERID=ann&t=%3CHTML_INPUT%3Ex&bare", "host-b");
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
      names_.push_back(entry.path().filename().string());
    }
    // A fatal failure here ends SetUp and keeps the test body from running, so names_[0] and
    // names_[1] are not indexed when a post left no file.
    ASSERT_EQ(names_.size(), 2u);
    // Directory iteration has no fixed order, so the content decides: true sorts before false,
    // which puts bob's file at index 0.
    std::sort(names_.begin(), names_.end(), [&](const std::string& a, const std::string& b) {
      return Contains(a, "bob") > Contains(b, "bob");
    });
    const auto now = std::filesystem::file_time_type::clock::now();
    // The two posts land almost together, so their own times could tie; a minute between them
    // makes the order certain.
    std::filesystem::last_write_time(Folder() / names_[0], now - std::chrono::minutes(1));
    std::filesystem::last_write_time(Folder() / names_[1], now - std::chrono::minutes(2));
  }

  std::filesystem::path Folder() const { return root_.path() / "site1" / "BN_HTML_UPDATE"; }

  // The bob post's file holds "bob" in UTF-16LE.
  bool Contains(const std::string& name, const std::string& text) const {
    // The search text is encoded without a mark, because a mark inside it would not match in the
    // middle of a file.
    return cgitest::ReadFile(Folder() / name).find(cgitest::Utf16LeFromUtf8(text, false)) !=
           std::string::npos;
  }

  void Post(const std::string& body, const std::string& host) const {
    const cgitest::Run run = cgitest::RunProgram(
        {"formpost", root_.path(), cgitest::PostRequest(body, {{"REMOTE_HOST", host}}), body, {}});
    // ASSERT returns from Post only, not from SetUp; the count of files there catches a post that
    // stored nothing.
    ASSERT_EQ(run.status, 0);
  }

  cgitest::Run Tool(std::vector<std::string> arguments) const {
    return cgitest::RunProgram({"bnforms", root_.path(), {}, {}, std::move(arguments)});
  }

  // Maps each name to its bytes, so comparing two snapshots shows added, removed and altered files
  // alike.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
      files[entry.path().filename().string()] = cgitest::ReadFile(entry.path());
    return files;
  }

  cgitest::TempFolder root_;
  std::vector<std::string> names_;  // oldest first: ann's, then bob's
};

TEST_F(BnformsTest, ListsShowsAndWritesJsonWithoutChangingAnything) {
  const auto before = Snapshot();
  const std::string folder = "site1/BN_HTML_UPDATE";

  const cgitest::Run listed = Tool({folder});
  EXPECT_EQ(listed.status, 0);
  // Each line is its file name plus 23 characters, two of them the spaces after the name. Only the
  // length of the rest is compared, not its text.
  ASSERT_EQ(listed.output.size(), names_[1].size() + names_[0].size() + 2 * 23);
  EXPECT_EQ(listed.output.substr(0, names_[1].size() + 2), names_[1] + "  ");
  EXPECT_EQ(listed.output.substr(names_[1].size() + 23, names_[0].size()), names_[0]);

  const cgitest::Run shown = Tool({folder, names_[0]});
  EXPECT_EQ(shown.status, 0);
  // The decoded CR LF is shown as visible escapes so that a field stays on one line, while quotes
  // and the backslash stay as they are. JSON output escapes those too.
  EXPECT_EQ(shown.output,
            "base = site1\nBNUSERID = bob\nnote = l1\\r\\nl2\nq = say \"hi\"\\\n"
            "REMOTE_HOST = host-a\n");

  // A name without "=" still gives a field, with an empty value.
  const std::string annJson = "{\"file\":\"" + names_[1] +
                              "\",\"fields\":[{\"name\":\"base\",\"value\":\"site1\"},"
                              "{\"name\":\"BNUSERID\",\"value\":\"ann\"},"
                              "{\"name\":\"t\",\"value\":\"<HTML_INPUT>x\"},"
                              "{\"name\":\"bare\",\"value\":\"\"},"
                              "{\"name\":\"REMOTE_HOST\",\"value\":\"host-b\"}]}\n";
  const std::string bobJson = "{\"file\":\"" + names_[0] +
                              "\",\"fields\":[{\"name\":\"base\",\"value\":\"site1\"},"
                              "{\"name\":\"BNUSERID\",\"value\":\"bob\"},"
                              "{\"name\":\"note\",\"value\":\"l1\\r\\nl2\"},"
                              "{\"name\":\"q\",\"value\":\"say \\\"hi\\\"\\\\\"},"
                              "{\"name\":\"REMOTE_HOST\",\"value\":\"host-a\"}]}\n";
  const cgitest::Run json = Tool({"--json", folder});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.output, annJson + bobJson);
  EXPECT_EQ(Tool({"--json", folder, names_[1]}).output, annJson);

  EXPECT_EQ(Snapshot(), before);
}

TEST_F(BnformsTest, ADamagedFileIsReportedAndTheOthersStillShown) {
  cgitest::WriteFile(Folder() / "BNCFFFF.tmp", "not UTF-16");
  const cgitest::Run json = Tool({"--json", "site1/BN_HTML_UPDATE"});
  EXPECT_EQ(json.status, 1);
  // One line for each of the two good forms: the damaged file adds none, yet still turns the
  // status to 1.
  EXPECT_EQ(std::count(json.output.begin(), json.output.end(), '\n'), 2);
  EXPECT_NE(json.errors.find("BNCFFFF.tmp"), std::string::npos);
  EXPECT_EQ(Tool({"site1/BN_HTML_UPDATE", "BNCFFFF.tmp"}).status, 1);
}

TEST_F(BnformsTest, ExitStatuses) {
  // Status 1 means that a well-formed request found nothing to show, 2 that the arguments
  // themselves are wrong. A second argument must be a plain file name, so a slash or ".." gives 2
  // before any question of existence.
  const struct {
    std::vector<std::string> arguments;
    int status;
  } cases[] = {
      {{"--help"}, 0},
      {{"site1/BN_HTML_UPDATE"}, 0},
      {{"site1/missing"}, 1},
      {{"site1/BN_HTML_UPDATE", "BNC0.tmp"}, 1},
      {{}, 2},
      {{"a", "b", "c"}, 2},
      {{"site1", "BN_HTML_UPDATE/x"}, 2},
      {{"site1", ".."}, 2},
      {{"--all", "site1"}, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Tool(c.arguments).status, c.status) << c.arguments.size();
  }
}

TEST_F(BnformsTest, TakesAFilesPathOrASiteFolderAndQuestionsAnyOtherFolder) {
  const std::string folder = "site1/BN_HTML_UPDATE";
  EXPECT_EQ(Tool({folder + "/" + names_[0]}).output, Tool({folder, names_[0]}).output);
  EXPECT_EQ(Tool({"--json", folder + "/" + names_[1]}).output,
            Tool({"--json", folder, names_[1]}).output);
  // A site folder stands for its update folder.
  const cgitest::Run site = Tool({"site1"});
  EXPECT_EQ(site.status, 0);
  EXPECT_EQ(site.output, Tool({folder}).output);

  // An empty update folder is quiet; any other folder without posted forms is questioned.
  std::filesystem::create_directories(root_.path() / "site2" / "bn_html_update");
  std::filesystem::create_directories(root_.path() / "pages");
  const cgitest::Run empty = Tool({"site2/bn_html_update"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.errors, "");
  // Finding the update folder through its site works for the lower-case name too; otherwise this
  // would end with 1, as "pages" does.
  EXPECT_EQ(Tool({"site2"}).status, 0);
  const cgitest::Run pages = Tool({"pages"});
  EXPECT_EQ(pages.status, 1);
  EXPECT_NE(pages.errors.find("BN_HTML_UPDATE"), std::string::npos);
  EXPECT_TRUE(Tool({"--version"}).output.starts_with("bnforms "));
}

}  // namespace

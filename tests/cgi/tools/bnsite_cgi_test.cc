// bnsite as an administrator runs it: the layouts check reports, init never replacing
// anything, and formpost and pageserve doing in a bnsite-made folder what check said.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/accounts.h"
#include "platform/unicode.h"
#include "tests/cgi/harness/harness.h"

namespace {

namespace fs = std::filesystem;
using cgitest::Utf16LeFromUtf8;

const std::string kHeader = cgitest::Crlf("Content-type: text/html; charset=UTF-8\n\n");

// Every test gets a fresh fixture object, and with it its own root_ that the programs run in. The
// folder Site() returns is the same one the tests name as "site1" in tool arguments and as
// base=site1 in requests, so the three must change together.
class BnsiteTest : public testing::Test {
 protected:
  fs::path Site() const { return root_.path() / "site1"; }

  // The two empty fields are the environment variables and the standard input, the same slots the
  // formpost request below fills; bnsite gets all it needs from its arguments.
  cgitest::Run Tool(std::vector<std::string> arguments) const {
    return cgitest::RunProgram({"bnsite", root_.path(), {}, {}, std::move(arguments)});
  }

  // A site that checks clean: one allowed server, a password file with one user, an update
  // folder.
  void LayOutGoodSite() const {
    cgitest::WriteFile(Site() / "BRENNICOR.SEC", "SERVER=localhost;\r\n");
    // Utf16LeFromUtf8 puts the byte-order mark first unless its second argument is false. The
    // value 123 is enough for a user that checks without complaint.
    cgitest::WriteFile(Site() / "Passwrd", Utf16LeFromUtf8("ann\t123\r\n"));
    fs::create_directories(Site() / "BN_HTML_UPDATE");
  }

  // The match has no end anchor, so a caller may give just the start of a line: "warning:
  // BN_HTML_UPDATE: missing" also matches a line that goes on to explain more.
  static bool Has(const std::string& output, const std::string& line) {
    return output.find("bnsite: " + line) != std::string::npos;
  }

  // Lines of the output that are warnings or errors.
  static std::string Complaints(const std::string& output) {
    std::string complaints;
    std::size_t start = 0;
    while (start < output.size()) {
      // A last line without a newline gives npos here; substr then cuts the oversized length at
      // the end of the text, and the step below ends the loop.
      const std::size_t end = output.find('\n', start);
      const std::string line = output.substr(start, end - start);
      // Anything that does not begin as an ok line counts, blank or unexpected lines included.
      // Empty output gives an empty result too, so callers need a separate sign that the tool
      // reported something.
      if (!line.starts_with("bnsite: ok: ")) complaints += line + "\n";
      start = end == std::string::npos ? output.size() : end + 1;
    }
    return complaints;
  }

  // The tests use this to decide whether files can be handed to another account and the resulting
  // owners and modes checked.
  static bool AsRootOnPosix() { return !cgitest::UnderEmulator() && platform::MayChangeOwners(); }

  cgitest::TempFolder root_;
};

// Each row starts from a newly laid out good site and makes one change, so the expected finding
// can be put down to that change alone. To add a layout, add a row; the loop needs no edit.
TEST_F(BnsiteTest, CheckReportsEachBrokenLayout) {
  const fs::path site = root_.path() / "site1";
  const auto write = [&](const std::string& name, const std::string& bytes) {
    // The returned function runs in the loop, after the strings passed here are gone, so it
    // captures copies of name and bytes rather than references.
    return [=] { cgitest::WriteFile(site / name, bytes); };
  };
  const auto remove = [&](const std::string& name) { return [=] { fs::remove_all(site / name); }; };
  const auto folder = [&](const std::string& name) {
    return [=] {
      // A file laid out by LayOutGoodSite may stand under this name, and create_directories cannot
      // turn a file into a folder. Removing a name that is not there, as with DEBUG, does no harm.
      fs::remove_all(site / name);
      fs::create_directories(site / name);
    };
  };
  // The status covers the whole run while the finding is just one of its lines, so the two need
  // not match in severity: the entry without ';' is looked up as a warning, yet that run must exit
  // 1.
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> options;
    std::string finding;  // a line of the output, after "bnsite: "
    int status;
  };
  // This folder lies beside the site, so wiping the site between rows leaves it in place. It must
  // stay empty for the row that expects no pages, and must never gain a "missing" subfolder.
  const std::string pages = (root_.path() / "pages").string();
  // The rows with '+' rest on UTF-7, where that character opens an encoded run: a program that
  // decodes 8-bit text as UTF-7 does not read WEB+HOST as those eight characters, while one that
  // takes the bytes as they are does.
  const Case cases[] = {
      {"a good site", [] {}, {"--server", "LocalHost"}, "ok: BRENNICOR.SEC: server LocalHost passes", 0},
      {"no allow-list", remove("BRENNICOR.SEC"), {}, "warning: BRENNICOR.SEC: missing: every server", 0},
      {"an empty allow-list", write("BRENNICOR.SEC", ""), {},
       "error: BRENNICOR.SEC: plain ASCII, no SERVER=NAME; entry: allows no server", 1},
      {"an entry without ';'", write("BRENNICOR.SEC", "SERVER=localhost\r\n"), {},
       "warning: BRENNICOR.SEC: the entry SERVER=LOCALHOST lacks its ';'", 1},
      {"a UTF-16 allow-list", write("BRENNICOR.SEC", Utf16LeFromUtf8("SERVER=localhost;")), {},
       "error: BRENNICOR.SEC: LOCALHOST is allowed by formpost and pageserve but not by sitefind", 1},
      {"UTF-16 without its mark", write("BRENNICOR.SEC", Utf16LeFromUtf8("SERVER=localhost;", false)),
       {}, "error: BRENNICOR.SEC: 8-bit text read as UTF-7, holding zero bytes", 1},
      {"a '+' in a name", write("BRENNICOR.SEC", "SERVER=WEB+HOST;"), {},
       "error: BRENNICOR.SEC: WEB+HOST is allowed by sitefind but not by formpost and pageserve", 1},
      {"a server not on the list", [] {}, {"--server", "other"},
       "error: BRENNICOR.SEC: server other does not pass", 1},
      {"a folder for an allow-list", folder("BRENNICOR.SEC"), {},
       "error: BRENNICOR.SEC: cannot be read", 1},
      {"valid users with LF line ends", write("validusers.txt", Utf16LeFromUtf8("a\tA\nb\tB\n")), {},
       "warning: validusers.txt: lines end in LF alone", 0},
      {"valid users with a line without tab",
       write("validusers.txt", Utf16LeFromUtf8("a\tA\r\nnot a line\r\n")), {},
       "warning: validusers.txt: line 2 has no tab", 0},
      {"a login that never matches",
       write("validusers.txt", Utf16LeFromUtf8("j\xC3\xB8rgen\tJ\r\nJ\xC3\x98RGEN\tJ\r\n")), {},
       "warning: validusers.txt: line 1: the login j\xC3\xB8rgen never matches", 0},
      {"a login given twice", write("validusers.txt", Utf16LeFromUtf8("ann\tA\r\nANN\tB\r\n")), {},
       "warning: validusers.txt: line 2: the login ANN is given by an earlier line", 0},
      {"an 8-bit list with non-ASCII", write("validusers.txt", "j\xF8rgen\tJ\r\n"), {},
       "warning: validusers.txt: 8-bit text with '+' or non-ASCII bytes", 0},
      {"htmlpath without its mark", write("htmlpath", pages), {},
       "error: htmlpath: not UTF-16LE with the byte-order mark", 1},
      {"htmlpath naming a missing folder", write("htmlpath", Utf16LeFromUtf8(pages + "/missing")),
       {}, "error: htmlpath: " + pages + "/missing/ cannot be listed", 1},
      {"htmlpath naming a folder without pages", write("htmlpath", Utf16LeFromUtf8(pages)), {},
       "warning: htmlpath: " + pages + "/ holds no .htm or .html page", 0},
      {"no password file", remove("Passwrd"), {},
       "error: Passwrd: missing: formpost accepts every poster", 1},
      {"a folder for a password file", folder("Passwrd"), {},
       "error: Passwrd: a folder in its place: formpost refuses every poster", 1},
      {"a password file in UTF-8", write("Passwrd", "ann\t123\r\n"), {},
       "warning: Passwrd: not a clean password file", 0},
      {"a password file of another letter case",
       [&] {
         // Renaming before writing leaves one password file. Writing PASSWRD straight away would
         // put a second file beside Passwrd wherever names are case-sensitive.
         fs::rename(site / "Passwrd", site / "PASSWRD");
         cgitest::WriteFile(site / "PASSWRD",
                            Utf16LeFromUtf8("ann\t123\r\nbob\tfDbjykkqSNsxvLCTZbT\r\n"));
       },
       {}, "ok: Passwrd: 2 users; stored forms: 0 e2 texts, 1 hash, 1 legacy text", 0},
      {"no update folder", remove("BN_HTML_UPDATE"), {}, "warning: BN_HTML_UPDATE: missing", 0},
      {"a file for an update folder", [&] {
         // The good site has a folder here, and a file cannot be written over it.
         fs::remove_all(site / "BN_HTML_UPDATE");
         cgitest::WriteFile(site / "BN_HTML_UPDATE", "");
       },
       {}, "error: BN_HTML_UPDATE: not a folder", 1},
      {"a posted form waiting", write("BN_HTML_UPDATE/BNC1A.tmp", Utf16LeFromUtf8("")), {},
       "ok: BN_HTML_UPDATE: 1 posted form waits for import", 0},
      {"a stale temporary",
       [&] {
         cgitest::WriteFile(site / "BN_HTML_UPDATE" / ".BNC-partial-h-1-0", "");
         // Writing stamps the file with the present time, so the time is set back afterwards, to
         // 25 hours ago.
         fs::last_write_time(site / "BN_HTML_UPDATE" / ".BNC-partial-h-1-0",
                             fs::file_time_type::clock::now() - std::chrono::hours(25));
       },
       {}, "warning: BN_HTML_UPDATE: 1 temporary of killed posts", 0},
      {"a debug marker", folder("DEBUG"), {}, "warning: debug: present: the site's trace is on", 0},
  };
  fs::create_directories(root_.path() / "pages");
  for (const Case& c : cases) {
    // Without this, a file left by an earlier row, such as PASSWRD or DEBUG, would show up in the
    // findings of later ones.
    fs::remove_all(site);
    LayOutGoodSite();
    c.change();
    std::vector<std::string> arguments = {"check", "site1"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const cgitest::Run run = Tool(arguments);
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.output;
    EXPECT_TRUE(Has(run.output, c.finding)) << c.what << "\n" << run.output;
  }
  // A site folder that does not exist is a finding with status 1, not a usage error, which would
  // be 2.
  EXPECT_EQ(Tool({"check", "missing"}).status, 1);
}

// The modes are set so that root, who owns the files, keeps access while nobody loses it. The
// errors can therefore come only from judging access for the named account instead of the one
// running the tool.
TEST_F(BnsiteTest, CheckTellsWhatTheWebServersAccountMayDo) {
  if (!AsRootOnPosix()) GTEST_SKIP() << "needs root on POSIX";
  LayOutGoodSite();
  cgitest::WriteFile(root_.path() / "html" / "index.htm", "<html>");
  fs::permissions(root_.path() / "html", fs::perms(0700));
  cgitest::WriteFile(Site() / "htmlpath", Utf16LeFromUtf8((root_.path() / "html").string()));
  fs::permissions(Site() / "Passwrd", fs::perms(0600));
  // 0755 lets other accounts list and enter the folder but not write to it, which singles out the
  // missing write permission.
  fs::permissions(Site() / "BN_HTML_UPDATE", fs::perms(0755));
  const cgitest::Run run = Tool({"check", "site1", "--web-user", "nobody"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Has(run.output, "error: Passwrd is not readable by nobody")) << run.output;
  EXPECT_TRUE(Has(run.output, "error: BN_HTML_UPDATE is not writable by nobody")) << run.output;
  // htmlpath was written without a final slash, but the finding shows the folder with one.
  EXPECT_TRUE(Has(run.output, "error: htmlpath: " + (root_.path() / "html").string() +
                                  "/ is not readable by nobody"))
      << run.output;
  EXPECT_TRUE(Has(Tool({"check", "site1", "--web-user", "no-such-user"}).output,
                  "warning: --web-user no-such-user: no such account"));
}

TEST_F(BnsiteTest, InitNeverReplacesAnything) {
  // A site copied from Windows: the names in other letter cases count as there.
  cgitest::WriteFile(Site() / "brennicor.sec", "SERVER=old;");
  cgitest::WriteFile(Site() / "Passwrd", Utf16LeFromUtf8("ann\t123\r\n"));
  // Both --allow new and the default password file clash with what is already there, while
  // validusers.txt and the update folder are still to be made, so one run covers keeping and
  // creating.
  const cgitest::Run run = Tool({"init", "site1", "--allow", "new", "--users"});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(Has(run.output, "kept: ")) << run.output;
  EXPECT_EQ(cgitest::ReadFile(Site() / "brennicor.sec"), "SERVER=old;");
  EXPECT_EQ(cgitest::ReadFile(Site() / "Passwrd"), Utf16LeFromUtf8("ann\t123\r\n"));
  // The comparison of brennicor.sec above would still hold if init had written its own list beside
  // it; this rules that out.
  EXPECT_FALSE(fs::exists(Site() / "BRENNICOR.SEC"));
  // A kept entry does not stop init: the missing files are still made. An empty list is just the
  // UTF-16LE byte-order mark.
  EXPECT_EQ(cgitest::ReadFile(Site() / "validusers.txt"), "\xFF\xFE");
  EXPECT_TRUE(fs::is_directory(Site() / "BN_HTML_UPDATE"));

  // A link in a file's place is an entry too: never followed, never written through.
  if (!cgitest::UnderEmulator()) {
    fs::create_directories(root_.path() / "site2");
    // The link's target does not exist, so a test for existence that follows links would find the
    // name free, and creating the file through the link would make "elsewhere".
    fs::create_symlink(root_.path() / "elsewhere", root_.path() / "site2" / "Passwrd");
    EXPECT_EQ(Tool({"init", "site2", "--allow", "new"}).status, 1);
    EXPECT_FALSE(fs::exists(root_.path() / "elsewhere"));
  }
  // A file where the site folder should be.
  cgitest::WriteFile(root_.path() / "file", "x");
  EXPECT_EQ(Tool({"init", "file", "--allow", "new"}).status, 1);
}

TEST_F(BnsiteTest, InitThenCheckIsCleanAndTheProgramsAgree) {
  cgitest::WriteFile(root_.path() / "html" / "index.htm", "<html>page</html>");
  std::vector<std::string> init = {"init", "site1", "--allow", "localhost", "--html",
                                   (root_.path() / "html").string(), "--users"};
  std::vector<std::string> check = {"check", "site1", "--server", "localhost"};
  // Both commands must name the same account: init sets owners and modes for it, and check then
  // judges access as that account.
  if (AsRootOnPosix()) {
    init.insert(init.end(), {"--web-user", "nobody"});
    check.insert(check.end(), {"--web-user", "nobody"});
  }
  const cgitest::Run made = Tool(init);
  EXPECT_EQ(made.status, 0) << made.output << made.errors;
  EXPECT_EQ(cgitest::ReadFile(Site() / "BRENNICOR.SEC"), "SERVER=localhost;\r\n");
  EXPECT_EQ(cgitest::ReadFile(Site() / "htmlpath"),
            cgitest::Utf16Le(platform::Utf8ToUtf16((root_.path() / "html").string())));
  if (AsRootOnPosix()) {
    const auto update = platform::ExamineEntry(platform::Utf8ToUtf16((Site() / "BN_HTML_UPDATE").string()));
    const auto nobody = platform::FindAccount(u"nobody");
    ASSERT_TRUE(nobody);
    EXPECT_EQ(update.owner, nobody->user);
    // The account owns the folder and nobody else gets in, which is enough for formpost to write
    // posts there when it runs as that account.
    EXPECT_EQ(update.mode, 0700u);
    const auto passwords = platform::ExamineEntry(platform::Utf8ToUtf16((Site() / "Passwrd").string()));
    EXPECT_EQ(passwords.group, nobody->group);
    // The account reads the password file through its group; 0640 gives the group no write
    // permission and other accounts nothing.
    EXPECT_EQ(passwords.mode, 0640u);
  }
  const cgitest::Run checked = Tool(check);
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(Complaints(checked.output), "");
  // This also proves that check printed its findings, since Complaints returns an empty text for
  // empty output. A password file without users refuses everyone, whereas a missing one lets every
  // poster in, as the table above has it.
  EXPECT_TRUE(Has(checked.output, "ok: Passwrd: no users: formpost refuses every poster"));

  // pageserve serves the page to the allowed server only, as check said.
  const auto page = [&](const std::string& server) {
    // Only SERVER_NAME differs between calls, so a different answer can come only from the
    // allow-list.
    return cgitest::RunProgram({"pageserve", root_.path(),
                                cgitest::GetRequest("base=site1&filename=index.htm",
                                                    {{"SERVER_NAME", server}}),
                                {}, {}})
        .output;
  };
  EXPECT_NE(page("localhost").find("<html>page</html>"), std::string::npos);
  EXPECT_NE(page("other").find("Server not certified"), std::string::npos);
  EXPECT_TRUE(Has(Tool({"check", "site1", "--server", "other"}).output,
                  "error: BRENNICOR.SEC: server other does not pass"));

  // formpost refuses every poster until bnpasswd adds one, then writes the post.
  const std::string body = "base=site1&BNUSERID=ann&BNPASSWORD=pw&note=hi";
  // The same request is sent before and after the user is added, so only the password file can
  // change its outcome.
  const auto post = [&] {
    return cgitest::RunProgram(
        {"formpost", root_.path(), cgitest::PostRequest(body), body, {}});
  };
  EXPECT_EQ(post().output.find("BNC"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(Site() / "BN_HTML_UPDATE"));
  // The user and password must equal those in the body above. Without them the later steps mean
  // nothing, hence ASSERT.
  ASSERT_EQ(cgitest::RunProgram({"bnpasswd", root_.path(), {}, {}, {"-b", "site1", "ann", "pw"}})
                .status,
            0);
  // The answer is not looked at; the count that check gives next is the proof. Exactly one waiting
  // form means that the refused post left nothing and this one was stored.
  post();
  const cgitest::Run after = Tool(check);
  EXPECT_EQ(after.status, 0);
  EXPECT_TRUE(Has(after.output, "ok: BN_HTML_UPDATE: 1 posted form waits for import"))
      << after.output;
  EXPECT_TRUE(Has(after.output, "ok: Passwrd: 1 user; stored forms: 1 e2 text"));
}

TEST_F(BnsiteTest, UsageHelpAndVersion) {
  // Each option belongs to one command: --allow to init, --server to check. The name a;b is
  // refused because ';' ends an entry, so SERVER=a;b; would no longer hold one name.
  const struct {
    std::vector<std::string> arguments;
    int status;
  } cases[] = {
      {{}, 2},
      {{"make", "site1"}, 2},
      {{"init"}, 2},
      {{"check", "a", "b"}, 2},
      {{"check", "site1", "--allow", "x"}, 2},
      {{"init", "site1", "--server", "x"}, 2},
      {{"init", "site1", "--allow", "a;b"}, 2},
      {{"init", "site1", "--allow"}, 2},
      {{"init", "site1", "--owner", "a", "--web-user", "b"}, 2},
      {{"--help"}, 0},
      {{"-h"}, 0},
      {{"--version"}, 0},
  };
  for (const auto& c : cases) {
    const cgitest::Run run = Tool(c.arguments);
    // The first row has no arguments, so taking element 0 without the test would read past an
    // empty vector.
    EXPECT_EQ(run.status, c.status) << (c.arguments.empty() ? "" : c.arguments[0]) << run.errors;
    if (c.status == 2) {
      EXPECT_EQ(run.output, "");
    }
  }
  // Several of the refused calls name site1, so its absence shows that a usage error is found
  // before anything is created.
  EXPECT_FALSE(fs::exists(Site()));
  EXPECT_TRUE(Tool({"--version"}).output.starts_with("bnsite "));
}

}  // namespace

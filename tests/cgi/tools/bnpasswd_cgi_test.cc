// bnpasswd run as an administrator runs it, with formpost's check mode as the judge of what it
// writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "formpost/password_file.h"
#include "formpost/passwords.h"
#include "platform/unicode.h"
#include "platform/accounts.h"
#include "tests/cgi/harness/harness.h"

namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;
using cgitest::Utf16LeFromUtf8;

// Runs bnpasswd on a password file in a temporary folder and judges the result from three sides:
// the raw bytes, the stored texts as formpost's own code parses them, and the answer of formpost's
// check mode. Every test gets a new folder without a password file, so it must either create one
// with -c or write the bytes itself before other actions can work. A second fixture builds on the
// first for owners and symbolic links, and skips its tests where owners cannot be changed.
const std::string kHeader = cgitest::Crlf("Content-type: text/html; charset=UTF-8\n\n");

// Built once, on first use, from default settings. Expected hashes come from the same code that
// formpost checks with, so the tests hold no fixed copies of them.
const formpost::Passwords& DefaultPasswords() {
  static const formpost::Passwords passwords{formpost::FormpostSettings()};
  return passwords;
}

class BnpasswdTest : public testing::Test {
 protected:
  // The same file that the tests name as the relative argument "Passwrd", since the programs take
  // relative paths from root_.
  std::filesystem::path File() const { return root_.path() / "Passwrd"; }
  std::string FileBytes() const { return cgitest::ReadFile(File()); }
  void WriteFileBytes(std::string_view bytes) const { cgitest::WriteFile(File(), bytes); }

  // The input becomes the program's standard input, which matters only for -i and for the prompts;
  // with -b the password is the last argument.
  cgitest::Run Tool(std::vector<std::string> arguments, std::string input = {},
                    Environment environment = {}) const {
    return cgitest::RunProgram(
        {"bnpasswd", root_.path(), std::move(environment), std::move(input), std::move(arguments)});
  }

  // formpost's check mode: does the password file of the folder accept the user?
  std::string Check(const std::string& user, const std::string& password,
                    Environment environment = {}) const {
    // The last argument, ".", is the folder whose password file is asked.
    const cgitest::Run run = cgitest::RunProgram({"formpost",
                                                  root_.path(),
                                                  std::move(environment),
                                                  {},
                                                  {"ASPREQUEST", user, password, "."}});
    // Cuts off the header so that callers compare just "OK" or "NOT OK". The min keeps substr from
    // throwing when a failed run prints less than the header; the result is then empty and matches
    // neither answer.
    return run.output.substr(std::min(run.output.size(), kHeader.size()));
  }

  // The stored texts of the user's lines, as formpost reads them.
  std::vector<std::u16string> StoredTexts(const std::string& user) const {
    // Gives one text for each line of the user, so a size of 1 also proves that no duplicate line
    // exists.
    return formpost::StoredTextsOf(FileBytes(), platform::Utf8ToUtf16(user));
  }

  cgitest::TempFolder root_;
};

TEST_F(BnpasswdTest, EveryFormAndEveryWayInIsAcceptedByFormpost) {
  // The umlaut tests the conversion between encodings, and the space tests that the password is
  // taken whole.
  const std::string password = "p\xC3\xA4ss word";  // "päss word"
  const std::u16string typed = platform::Utf8ToUtf16(password);
  const formpost::Passwords& p = DefaultPasswords();
  struct Case {
    std::string user;
    std::vector<std::string> options;
    std::string input;
    std::u16string expectedStored;  // empty: a fresh e2 text
  };
  // Salted and plain hashes come out the same each time and are compared exactly; an e2 text is
  // fresh on each run and can only be verified. The "stdin" case also shows that -i stops at the
  // first line and drops its CR LF, and the "prompt" case types the password twice.
  const Case cases[] = {
      {"salted", {"-f", "salted", "-b"}, "", p.SaltedHash(typed)},
      {"plain", {"-f", "plain", "-b"}, "", p.PasswordHash(typed)},
      {"e2", {"-f", "e2", "-b"}, "", u""},
      {"default", {"-b"}, "", u""},
      {"stdin", {"-i"}, password + "\r\nnot read\n", u""},
      {"prompt", {}, password + "\n" + password + "\n", u""},
  };
  // Creates the file with one user, so that the cases below can add theirs without -c.
  ASSERT_EQ(Tool({"-c", "-b", "Passwrd", "first", "x"}).status, 0);
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"Passwrd", c.user});
    // A case without input passes the password as an argument, after the file and the user.
    if (c.input.empty()) arguments.push_back(password);
    const cgitest::Run run = Tool(arguments, c.input);
    EXPECT_EQ(run.status, 0) << c.user << ": " << run.errors;
    EXPECT_EQ(run.output, "");
    // Messages may name the user but must not repeat the password.
    EXPECT_EQ(run.errors.find(password), std::string::npos);

    const std::vector<std::u16string> stored = StoredTexts(c.user);
    ASSERT_EQ(stored.size(), 1u) << c.user;
    if (c.expectedStored.empty()) {
      EXPECT_TRUE(stored[0].starts_with(u"e2")) << c.user;
      EXPECT_TRUE(p.ComparePasswords(stored[0], p.convertnewpassword(typed))) << c.user;
    } else {
      EXPECT_EQ(stored[0], c.expectedStored) << c.user;
    }
    EXPECT_EQ(Check(c.user, password), "OK") << c.user;
    // This is the password cut at its space, so accepting it would mean that only the first word
    // had been stored.
    EXPECT_EQ(Check(c.user, "p\xC3\xA4ss"), "NOT OK") << c.user;

    // bnpasswd's own check must agree with formpost's answer above.
    const cgitest::Run verified = Tool({"-v", "-b", "Passwrd", c.user, password});
    EXPECT_EQ(verified.status, 0) << c.user;
    EXPECT_EQ(verified.output, "OK\n");
  }
  // The typed password is nowhere in the file, in either encoding.
  EXPECT_EQ(FileBytes().find(password), std::string::npos);
  EXPECT_EQ(FileBytes().find(Utf16LeFromUtf8(password, false)), std::string::npos);
  // The list keeps the order in which the users were added.
  EXPECT_EQ(Tool({"-l", "Passwrd"}).output, "first\nsalted\nplain\ne2\ndefault\nstdin\nprompt\n");
}

TEST_F(BnpasswdTest, UsesFormpostsSettings) {
  cgitest::WriteFile(root_.path() / "other.ini",
                     "HashSuffix=QZ\nCipherKeyText=another key text\nPasswordHashInitial=77\n");
  // Both programs find the settings file through this variable, so the same pair goes to Tool and
  // to Check.
  const Environment settings = {{"FORMPOST_SETTINGS", (root_.path() / "other.ini").string()}};
  ASSERT_EQ(Tool({"-c", "-b", "-f", "salted", "Passwrd", "s", "pw"}, {}, settings).status, 0);
  ASSERT_EQ(Tool({"-b", "Passwrd", "e", "pw"}, {}, settings).status, 0);
  for (const std::string user : {"s", "e"}) {
    // Accepting with the settings and refusing without them together prove that the settings
    // shaped the stored text. If both programs ignored them, the first check alone would still
    // pass.
    EXPECT_EQ(Check(user, "pw", settings), "OK") << user;
    EXPECT_EQ(Check(user, "pw"), "NOT OK") << user;  // formpost with the defaults
  }
  // Listing needs no hash, yet a settings file that cannot be read stops it as well.
  const cgitest::Run broken = Tool({"-l", "Passwrd"}, {}, {{"FORMPOST_SETTINGS", "/missing.ini"}});
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.errors.find("settings"), std::string::npos);
}

TEST_F(BnpasswdTest, KeepsEveryOtherLineAndTheFilesLineEnds) {
  // The plain form gives the same text for the same password, so whole files can be compared byte
  // for byte. Each UTF-16 unit is copied into one char, which keeps the text only as long as it is
  // ASCII.
  const std::string hash = [] {
    const std::u16string text = DefaultPasswords().PasswordHash(u"new");
    return std::string(text.begin(), text.end());
  }();
  for (const std::string end : {"\n", "\r\n"}) {
    // No mark, a legacy text, a blank line, a tab inside a stored text, two lines of bob.
    const std::string before = "ann\tfDbjykkqSNsxvLCTZbT" + end + end + "bob\told" + end +
                               "z\xC3\xBC\tx\ty" + end + "bob\tolder" + end + "carl\t123";
    // The content starts without a mark, and its last line, carl's, has no line end.
    WriteFileBytes(Utf16LeFromUtf8(before, false));
    ASSERT_EQ(Tool({"-f", "plain", "-b", "Passwrd", "bob", "new"}).status, 0);
    ASSERT_EQ(Tool({"-f", "plain", "-b", "Passwrd", "dave", "new"}).status, 0);
    // The new hash takes the place of bob's first line and his second line goes. Before dave can
    // be appended, carl's line has to get an end, in the style the file already uses. The
    // rewritten file starts with the mark; the blank line and the tab inside a stored text stay as
    // they were.
    EXPECT_EQ(FileBytes(),
              Utf16LeFromUtf8("ann\tfDbjykkqSNsxvLCTZbT" + end + end + "bob\t" + hash + end +
                              "z\xC3\xBC\tx\ty" + end + "carl\t123" + end + "dave\t" + hash + end))
        << "line end " << end.size();
    EXPECT_EQ(Check("ann", "secret1"), "OK");  // the legacy line still works

    // Deleting takes out bob's line with its end and leaves every other byte alone.
    ASSERT_EQ(Tool({"-D", "Passwrd", "bob"}).status, 0);
    EXPECT_EQ(FileBytes(),
              Utf16LeFromUtf8("ann\tfDbjykkqSNsxvLCTZbT" + end + end + "z\xC3\xBC\tx\ty" + end +
                              "carl\t123" + end + "dave\t" + hash + end));
    EXPECT_EQ(Check("bob", "new"), "NOT OK");
  }
  // A new file has CR LF line ends and the mark.
  std::filesystem::remove(File());
  ASSERT_EQ(Tool({"-c", "-f", "plain", "-b", "Passwrd", "dave", "new"}).status, 0);
  EXPECT_EQ(FileBytes(), Utf16LeFromUtf8("dave\t" + hash + "\r\n"));
}

TEST_F(BnpasswdTest, RefusesADamagedFileWithoutChangingIt) {
  // Four kinds of damage: half a code unit at the end (2 bytes of mark, 12 of text and 1 more make
  // 15), a NUL character between lines, a line without a tab, and text that is not UTF-16.
  const std::string damaged[] = {
      Utf16LeFromUtf8("bob\tx\n") + "!",  // odd length
      Utf16LeFromUtf8("bob\tx\n") + std::string(2, '\0') + Utf16LeFromUtf8("ann\ty\n", false),
      Utf16LeFromUtf8("bob\tx\nno tab here\n"),
      "bob\tx\nann\tyz\n",  // UTF-8
  };
  const std::vector<std::string> actions[] = {
      {"-b", "Passwrd", "new", "pw"},
      {"-D", "Passwrd", "bob"},
      {"-l", "Passwrd"},
      {"-v", "-b", "Passwrd", "bob", "x"},
  };
  for (const std::string& bytes : damaged) {
    for (const auto& arguments : actions) {
      // Written again for each action, so that no action meets what an earlier one left.
      WriteFileBytes(bytes);
      const cgitest::Run run = Tool(arguments);
      // Actions that only read, -l and -v, refuse the file with the same status as those that
      // write.
      EXPECT_EQ(run.status, 7) << arguments[0] << " " << bytes.size();
      EXPECT_EQ(FileBytes(), bytes);
    }
  }
  // -c refuses to replace it too, unless told to.
  WriteFileBytes(damaged[0]);
  // Status 1 and not 7: with -c the objection is that a file with content is already there, the
  // same answer as for an undamaged file with users.
  EXPECT_EQ(Tool({"-c", "-b", "Passwrd", "new", "pw"}).status, 1);
  EXPECT_EQ(FileBytes(), damaged[0]);
  EXPECT_EQ(Tool({"-c", "--force", "-b", "Passwrd", "new", "pw"}).status, 0);
  EXPECT_EQ(Check("new", "pw"), "OK");
}

TEST_F(BnpasswdTest, ExitStatuses) {
  struct Case {
    const char* what;
    // An empty string means a file of no bytes, which -c may fill, so a missing file needs a sign
    // of its own.
    std::string before;  // the file's content; "-" for no file
    std::vector<std::string> arguments;
    std::string input;
    int status;
  };
  const std::u16string hash = DefaultPasswords().PasswordHash(u"pw");
  // Holds the real hash of "pw", so that -v can succeed for bob and fail for a wrong password.
  const std::string bob = Utf16LeFromUtf8("bob\t" + std::string(hash.begin(), hash.end()) + "\r\n");
  // The limit is 255 characters for user ids and passwords alike: 255 is accepted and 256 gives
  // status 5, whether the password comes as an argument or from input.
  const std::string longest(255, 'x');
  const std::string tooLong(256, 'x');
  // The statuses group by cause: 1 for trouble with the file or input that ends early, 2 for wrong
  // usage, 3 for a password or user that does not match, 5 for too long, 6 for a user id that is
  // empty or holds a tab, CR or LF. Those characters would break the line format, so -D and -v
  // refuse them too.
  const Case cases[] = {
      {"added", bob, {"-b", "Passwrd", "ann", "pw"}, "", 0},
      {"no file without -c", "-", {"-b", "Passwrd", "ann", "pw"}, "", 1},
      {"-c on a file with users", bob, {"-c", "-b", "Passwrd", "ann", "pw"}, "", 1},
      {"-c on an empty file", "", {"-c", "-b", "Passwrd", "ann", "pw"}, "", 0},
      {"-c on a file of only the mark", "\xFF\xFE", {"-c", "-b", "Passwrd", "ann", "pw"}, "", 0},
      {"-c in a missing folder", "-", {"-c", "-b", "no/Passwrd", "ann", "pw"}, "", 1},
      {"no file to list", "-", {"-l", "Passwrd"}, "", 1},
      {"unknown option", bob, {"-x", "Passwrd", "ann"}, "", 2},
      {"no arguments", bob, {}, "", 2},
      {"help", bob, {"--help"}, "", 0},
      {"right password", bob, {"-v", "-b", "Passwrd", "bob", "pw"}, "", 0},
      {"wrong password", bob, {"-v", "-b", "Passwrd", "bob", "px"}, "", 3},
      {"unknown user", bob, {"-v", "-i", "Passwrd", "ann"}, "pw\n", 3},
      {"typed twice, differently", bob, {"Passwrd", "ann"}, "pw\npx\n", 3},
      {"typed once, then the input ends", bob, {"Passwrd", "ann"}, "pw\n", 1},
      {"-v on a file formpost does not read", bob, {"-v", "-b", "other", "bob", "pw"}, "", 2},
      {"longest user id", bob, {"-b", "Passwrd", longest, "pw"}, "", 0},
      {"user id too long", bob, {"-b", "Passwrd", tooLong, "pw"}, "", 5},
      {"longest password", bob, {"-b", "Passwrd", "ann", longest}, "", 0},
      {"password too long", bob, {"-b", "Passwrd", "ann", tooLong}, "", 5},
      {"password too long from input", bob, {"-i", "Passwrd", "ann"}, tooLong + "\n", 5},
      {"empty user id", bob, {"-b", "Passwrd", "", "pw"}, "", 6},
      {"tab in a user id", bob, {"-b", "Passwrd", "a\tb", "pw"}, "", 6},
      {"CR in a user id", bob, {"-D", "Passwrd", "a\rb"}, "", 6},
      {"LF in a user id", bob, {"-v", "-b", "Passwrd", "a\nb", "pw"}, "", 6},
      {"deleting a user who is not there", bob, {"-D", "Passwrd", "ann"}, "", 0},
  };
  for (const Case& c : cases) {
    // Clears what the previous case left; the "-" cases depend on it.
    std::filesystem::remove(File());
    if (c.before != "-") WriteFileBytes(c.before);
    const std::string before = FileBytes();
    const cgitest::Run run = Tool(c.arguments, c.input);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.errors;
    if (c.status != 0) {
      // A run that fails must leave the file as it was. Successful runs are not compared, since
      // many of them write.
      EXPECT_EQ(FileBytes(), before) << c.what;
    }
  }
  const std::string help = Tool({"--help"}).output;
  EXPECT_NE(help.find("-b"), std::string::npos);
  EXPECT_NE(help.find("UNSAFE"), std::string::npos);
}

// Each writer reads the whole file, adds its user and writes it back. Unless one lock covers that
// whole cycle, a writer could put back an older copy and so drop a user added in between.
TEST_F(BnpasswdTest, ConcurrentWritersLoseNoUser) {
  ASSERT_EQ(Tool({"-c", "-f", "plain", "-b", "Passwrd", "first", "pw"}).status, 0);
  constexpr int kWriters = 12;
  // Sized before the threads start, so each thread fills its own element and the vector never
  // moves; the test needs no lock of its own.
  std::vector<cgitest::Run> runs(kWriters);
  std::vector<std::thread> writers;
  for (int i = 0; i < kWriters; ++i) {
    // The index is captured by value because the loop goes on changing it while the threads run.
    writers.emplace_back([&, i] {
      runs[static_cast<std::size_t>(i)] = Tool(
          {"-f", "plain", "-b", "Passwrd", "user" + std::to_string(i), "pw" + std::to_string(i)});
    });
  }
  // All writers must be finished before their results are read; the checks then run on the main
  // thread.
  for (std::thread& writer : writers) writer.join();

  std::string expected = "first\n";
  for (int i = 0; i < kWriters; ++i) {
    EXPECT_EQ(runs[static_cast<std::size_t>(i)].status, 0)
        << runs[static_cast<std::size_t>(i)].errors;
    EXPECT_EQ(StoredTexts("user" + std::to_string(i)).size(), 1u) << i;
  }
  const cgitest::Run listed = Tool({"-l", "Passwrd"});
  EXPECT_EQ(listed.status, 0);
  // The 12 writers and "first" make 13 lines.
  EXPECT_EQ(std::count(listed.output.begin(), listed.output.end(), '\n'), kWriters + 1);
  EXPECT_EQ(Check("user7", "pw7"), "OK");
  // Nothing but the file and its lock file is left behind.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(root_.path()))
    names.push_back(entry.path().filename().string());
  // Directory order is not fixed, so the names are sorted before comparing. A temporary file left
  // by a writer would show up as an extra name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Passwrd", "Passwrd.lock"}));
}

TEST_F(BnpasswdTest, AFolderStandsForThePasswordFileFormpostReadsThere) {
  // A site copied from Windows may hold its file under another letter case.
  cgitest::WriteFile(root_.path() / "site" / "PASSWRD", Utf16LeFromUtf8("old\tx\r\n"));
  ASSERT_EQ(Tool({"-b", "site", "bob", "pw"}).status, 0);
  // The user must go into the file that is already there; a second file under the usual spelling
  // would split the users.
  EXPECT_FALSE(std::filesystem::exists(root_.path() / "site" / "Passwrd"));
  // Called directly because Check asks about "." and this question is about "site".
  const cgitest::Run asked =
      cgitest::RunProgram({"formpost", root_.path(), {}, {}, {"ASPREQUEST", "bob", "pw", "site"}});
  EXPECT_EQ(asked.output, kHeader + "OK");
  EXPECT_EQ(Tool({"-v", "-b", "site", "bob", "pw"}).output, "OK\n");
  // -v answers only for a file that formpost would read, and the other spelling still counts as
  // one; a file named "other" gives status 2.
  EXPECT_EQ(Tool({"-v", "-b", "site/PASSWRD", "bob", "pw"}).status, 0);
  // A trailing slash does not matter, and the old user is still listed before the new one.
  EXPECT_EQ(Tool({"-l", "site/"}).output, "old\nbob\n");
}

}  // namespace

namespace {

TEST_F(BnpasswdTest, ShowsHelpVersionAndTheSystemsErrorTexts) {
  const cgitest::Run version = Tool({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.output.starts_with("bnpasswd ")) << version.output;
  EXPECT_EQ(Tool({"-h"}).output, Tool({"--help"}).output);
  EXPECT_NE(Tool({"-h"}).output.find("case"), std::string::npos);

  // A folder where the password file should be: the system's words, not a number.
  std::filesystem::create_directories(root_.path() / "site" / "Passwrd");
  const cgitest::Run run = Tool({"-l", "site"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors.find("(error "), std::string::npos) << run.errors;
  // The wording checked here is the POSIX text for this error, so it is not demanded under the
  // emulator.
  if (!cgitest::UnderEmulator()) {
    EXPECT_NE(run.errors.find("(Is a directory)"), std::string::npos) << run.errors;
  }
}

TEST_F(BnpasswdTest, PipedPromptsEndTheirLines) {
  const cgitest::Run run = Tool({"-c", "Passwrd", "ann"}, "pw\npw\n");
  EXPECT_EQ(run.status, 0);
  // With piped input nobody's Enter key moves the cursor on, so the program ends each prompt's
  // line itself. Prompts and messages go to the error stream.
  EXPECT_EQ(run.errors,
            "New password: \nRe-type new password: \nbnpasswd: Adding password for user ann\n");
  EXPECT_EQ(Check("ann", "pw"), "OK");
}

// Owners and links are POSIX matters, and changing owners needs root.
class BnpasswdOwnersTest : public BnpasswdTest {
 protected:
  // Skipping in SetUp keeps the test body from running at all.
  void SetUp() override {
    if (cgitest::UnderEmulator() || !platform::MayChangeOwners())
      GTEST_SKIP() << "needs root on POSIX";
  }
  // Returns void because ASSERT needs that; a failure ends only this helper and marks the test as
  // failed.
  static void Give(const std::filesystem::path& path, std::uint32_t user, std::uint32_t group) {
    ASSERT_EQ(platform::SetOwner(platform::Utf8ToUtf16(path.string()), {user, group, {}}), 0u);
  }
  static platform::EntryStatus Status(const std::filesystem::path& path) {
    return platform::ExamineEntry(platform::Utf8ToUtf16(path.string()));
  }
  // Differs from 0, which the tests below use as the owner of the account that runs bnpasswd.
  static constexpr std::uint32_t kOther = 65534;  // nobody / nogroup
};

TEST_F(BnpasswdOwnersTest, KeepsTheFilesOwnerGroupAndMode) {
  ASSERT_EQ(Tool({"-c", "-b", "Passwrd", "ann", "pw"}).status, 0);
  Give(File(), 0, kOther);
  // This group and mode differ from what root's new files usually get, so a rewrite that did not
  // copy them over would show in the checks below.
  std::filesystem::permissions(File(), std::filesystem::perms(0640));
  ASSERT_EQ(Tool({"-b", "Passwrd", "bob", "pw"}).status, 0);
  const platform::EntryStatus after = Status(File());
  EXPECT_EQ(after.owner, 0u);
  EXPECT_EQ(after.group, kOther);
  EXPECT_EQ(after.mode, 0640u);
  EXPECT_EQ(Check("bob", "pw"), "OK");
}

// Here site/Passwrd is a link into another folder. bnpasswd may change the target when its owner
// is either the user running it or the owner of the site folder, and refuses it otherwise.
TEST_F(BnpasswdOwnersTest, ChangesALinkedFileOnlyWhenItsOwnerMayBeTrusted) {
  const std::filesystem::path shared = root_.path() / "shared";
  const std::filesystem::path site = root_.path() / "site";
  const std::string before = Utf16LeFromUtf8("old\tx\r\n");
  struct Case {
    const char* what;
    std::uint32_t siteOwner, fileOwner;
    bool folderTarget, dangling;
    int status;
  };
  // In the first case the file's owner, 0, is the running user; in the second, 65534 matches the
  // site folder; in the third, 65534 is neither 0 nor the site's owner, so it is refused. The last
  // two have 0 everywhere, so what refuses them is the kind of target and not the owner.
  const Case cases[] = {
      {"a file of the user running bnpasswd", kOther, 0, false, false, 0},
      {"a file of the site folder's owner", kOther, kOther, false, false, 0},
      {"a file of someone else", 0, kOther, false, false, 1},
      {"a folder", 0, 0, true, false, 1},
      {"nothing", 0, 0, false, true, 1},
  };
  for (const Case& c : cases) {
    // Removing the site folder deletes the link itself and not what it points to, so the shared
    // folder has to be removed separately.
    std::filesystem::remove_all(shared);
    std::filesystem::remove_all(site);
    std::filesystem::create_directories(site);
    Give(site, c.siteOwner, c.siteOwner);
    const std::filesystem::path target = c.folderTarget ? shared / "folder" : shared / "Passwrd";
    if (c.folderTarget) std::filesystem::create_directories(target);
    // For a dangling link the target is simply never made; the link can be created all the same.
    if (!c.folderTarget && !c.dangling) {
      cgitest::WriteFile(target, before);
      Give(target, c.fileOwner, c.fileOwner);
    }
    std::filesystem::create_directory_symlink(target, site / "Passwrd");

    const cgitest::Run run = Tool({"-b", "site", "bob", "pw"});
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.errors;
    // The link must outlive the run, whatever its result. Renaming a new file over it would leave
    // a plain file here and the shared one unchanged.
    EXPECT_TRUE(std::filesystem::is_symlink(site / "Passwrd")) << c.what;
    if (c.status == 0) {
      EXPECT_EQ(Tool({"-l", "site"}).output, "old\nbob\n") << c.what;
      // The target keeps its owner even though another user may have rewritten it.
      EXPECT_EQ(Status(target).owner, c.fileOwner) << c.what;
    } else if (!c.folderTarget && !c.dangling) {
      // Only a regular target has bytes to compare; after a refusal they must be the same.
      EXPECT_EQ(cgitest::ReadFile(target), before) << c.what;
    }
  }
}

TEST_F(BnpasswdOwnersTest, NeverFollowsALinkInTheLockFilesPlace) {
  // Creates the password file first, because a missing one would also give status 1 and hide what
  // is being tested.
  ASSERT_EQ(Tool({"-c", "-b", "Passwrd", "ann", "pw"}).status, 0);
  const std::filesystem::path elsewhere = root_.path() / "elsewhere";
  std::filesystem::remove(root_.path() / "Passwrd.lock");
  // The link points to a file that does not exist, so opening the lock through it with creation
  // allowed would make that file.
  std::filesystem::create_symlink(elsewhere, root_.path() / "Passwrd.lock");
  const std::string before = FileBytes();
  EXPECT_EQ(Tool({"-b", "Passwrd", "bob", "pw"}).status, 1);
  // Its absence shows that the link was not followed, and the unchanged bytes below that nothing
  // was written without the lock.
  EXPECT_FALSE(std::filesystem::exists(elsewhere));
  EXPECT_EQ(FileBytes(), before);
}

}  // namespace

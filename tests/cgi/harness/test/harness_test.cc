// Checks that the harness starts a program as a web server would and brings back its exact
// bytes, and that the byte forms it lays out sites with are right.
#include "tests/cgi/harness/harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/cgi/harness/launch.h"

namespace cgitest {
namespace {

using namespace std::string_literals;
using Environment = std::vector<std::pair<std::string, std::string>>;

// The helper is a program of this build, so it cannot run through the Windows build's emulator.
class RunProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (UnderEmulator()) GTEST_SKIP() << "the helper is a native program";
  }
  // An empty `folder` means the shared site folder, so a test cannot pass an empty folder through
  // here. The return type is written `cgitest::Run` because plain `Run` would find the member
  // function of `::testing::Test`.
  static cgitest::Run RunHelper(std::vector<std::string> arguments, Environment environment = {},
                                std::string input = {}, std::filesystem::path folder = {}) {
    return RunProgram(Call{HARNESS_ECHO, folder.empty() ? site.path() : folder,
                           std::move(environment), std::move(input), std::move(arguments)});
  }
  // One folder serves all tests of the fixture and lasts until the program ends, so a test that
  // needs a folder of its own makes a second one.
  static inline TempFolder site;
};

TEST_F(RunProgramTest, ChildGetsExactlyTheCallsEnvironmentArgumentsAndFolder) {
  cgitest::Run environment =
      RunHelper({"environment"}, {{"B", "2"}, {"EMPTY", ""}, {"A", "x=y z"}});
  // The `s` suffix keeps the embedded NULs; a plain literal would end at the first. B before A
  // shows that the order is the call's, not sorted, and A's value keeps its own '='.
  EXPECT_EQ(environment.output, "B=2\0EMPTY=\0A=x=y z\0"s);
  EXPECT_EQ(environment.status, 0);

  // Nothing of the test's own environment may reach the child.
  EXPECT_EQ(RunHelper({"environment"}).output, "");

  // The empty argument must arrive as an argument of its own, so the expected bytes begin with a
  // bare NUL.
  cgitest::Run arguments = RunHelper({"arguments", "", "two words", "tab\there", "ü"});
  EXPECT_EQ(arguments.output, "\0two words\0tab\there\0ü\0"s);

  TempFolder other;
  EXPECT_EQ(RunHelper({"folder"}, {}, {}, other.path()).output, other.path().string());
}

TEST_F(RunProgramTest, InputArrivesByteForByte) {
  // Holds a NUL, a CR LF and bytes that are not UTF-8, besides '+' and "%00", which must arrive
  // undecoded.
  const std::string input = "a=1&b=\0\r\n\xFF\xFE+%00\n"s;
  cgitest::Run run = RunHelper({"copy"}, {}, input);
  EXPECT_EQ(run.output, input);
  EXPECT_EQ(run.errors, "");
}

// Several megabytes each way at once: the child writes both streams before it reads its input.
TEST_F(RunProgramTest, LargeInputOutputAndErrorsDoNotStall) {
  // Far more than a Linux pipe holds by default: a caller that wrote all the input first, or
  // drained one stream before the other, would wait for ever.
  const std::size_t size = 6 * 1024 * 1024;
  cgitest::Run run = RunHelper({"flood", std::to_string(size)}, {}, std::string(size, 'i'));
  // The number after the 'o's is the count of input bytes the child read, here 6291456, so it
  // proves that the whole input arrived.
  EXPECT_EQ(run.output, std::string(size, 'o') + std::to_string(size));
  EXPECT_EQ(run.errors, std::string(size, 'e'));
  EXPECT_EQ(run.status, 0);
}

TEST_F(RunProgramTest, StatusTellsHowTheChildEnded) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  // An ending by signal is reported as 128 plus its number, so SIGABRT gives 134. The helper
  // answers an unknown mode with 99, so a mistyped one cannot pass for 0.
  const Case cases[] = {{{"status", "0"}, 0}, {{"status", "3"}, 3}, {{"abort"}, 128 + 6}};
  for (const Case& c : cases) {
    // The child ends without reading a large input; the caller must survive that.
    EXPECT_EQ(RunHelper(c.arguments, {}, std::string(1 << 20, 'x')).status, c.status)
        << c.arguments.front();
  }
}

TEST_F(RunProgramTest, ProgramThatCannotStartIsReported) {
  cgitest::Run missing =
      RunProgram(Call{(site.path() / "no-such-program").string(), site.path(), {}, {}, {}});
  EXPECT_EQ(missing.status, -1);
  EXPECT_NE(missing.errors.find("no-such-program"), std::string::npos);

  // The helper would end with 0 if it were started in some other folder instead, so -1 shows that
  // it did not run.
  cgitest::Run noFolder = RunHelper({"status", "0"}, {}, {}, site.path() / "no-such-folder");
  EXPECT_EQ(noFolder.status, -1);
}

// ---------------------------------------------------------------------------------------------
// Launching under an emulator, with a stand-in for the test's own environment.

HostVariable Host(std::map<std::string, std::string, std::less<>> variables) {
  // The map is captured by value, so the lookup outlives this call. A variable that is absent
  // gives nullopt, one that is set but empty gives "".
  return [variables](std::string_view name) -> std::optional<std::string> {
    auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

TEST(LaunchTest, RunTimeVariablesReplaceTheBuildsChoice) {
  Launcher launcher = MakeLauncher(Host(
      {{"CGI_PROGRAM_DIR", "/win/bin"}, {"CGI_PROGRAM_SUFFIX", ".exe"}, {"CGI_EMULATOR", "wine"}}));
  EXPECT_EQ(ProgramPathFor("formpost", launcher), "/win/bin/formpost.exe");
  // A name that holds a slash is taken as a path: neither folder nor suffix is added.
  EXPECT_EQ(ProgramPathFor("./tools/x", launcher), "./tools/x");
  EXPECT_EQ(launcher.emulator, std::vector<std::string>{"wine"});

  // Set but empty counts as no emulator; otherwise the value is split at blanks and semicolons.
  EXPECT_TRUE(MakeLauncher(Host({{"CGI_EMULATOR", ""}})).emulator.empty());
  EXPECT_EQ(MakeLauncher(Host({{"CGI_EMULATOR", "wine64 --x;y"}})).emulator,
            (std::vector<std::string>{"wine64", "--x", "y"}));
}

TEST(LaunchTest, EmulatorGetsProgramFirstAndTheVariablesItNeeds) {
  const HostVariable host = Host({{"WINEPREFIX", "/p"},
                                  {"HOME", "/h"},
                                  {"PATH", "/bin"},
                                  {"SECRET", "s"},
                                  {"LANG", "de_DE.UTF-8"}});
  const Call call{"sitefind", "/site", {{"QUERY_STRING", "a=1"}, {"HOME", "/mine"}}, "in", {"x"}};

  platform::spawn::Request direct = MakeSpawnRequest(call, Launcher{"/bin", "", {}, {}}, host);
  EXPECT_EQ(direct.program, "/bin/sitefind");
  EXPECT_EQ(direct.arguments, std::vector<std::string>{"x"});
  EXPECT_EQ(direct.environment, call.environment);

  platform::spawn::Request emulated =
      MakeSpawnRequest(call, Launcher{"/win", ".exe", {"wine"}, {}}, host);
  EXPECT_EQ(emulated.program, "wine");
  EXPECT_EQ(emulated.arguments, (std::vector<std::string>{"/win/sitefind.exe", "x"}));
  // The call's variables come first and win, so HOME stays "/mine" and is not added twice. SECRET
  // is held back, and LANG becomes C.UTF-8 whatever the host has.
  EXPECT_EQ(emulated.environment, (Environment{{"QUERY_STRING", "a=1"},
                                               {"HOME", "/mine"},
                                               {"WINEPREFIX", "/p"},
                                               {"PATH", "/bin"},
                                               {"LANG", "C.UTF-8"}}));
  EXPECT_EQ(emulated.workingDirectory, "/site");
  EXPECT_EQ(emulated.input, "in");

  Launcher wrapped{"/bin", "", {}, {}};
  wrapped.wrapper = {"/t/through-fastcgi"};
  platform::spawn::Request through = MakeSpawnRequest(call, wrapped, host);
  EXPECT_EQ(through.program, "/t/through-fastcgi");
  EXPECT_EQ(through.arguments, (std::vector<std::string>{"/bin/sitefind", "x"}));
  EXPECT_EQ(through.environment, call.environment);  // a wrapper is no emulator
  EXPECT_EQ(MakeLauncher(Host({{"CGI_WRAPPER", "/t/w --a"}})).wrapper,
            (std::vector<std::string>{"/t/w", "--a"}));

  // A LANG of the call's own is kept, and variables the host lacks are not added as empty ones.
  Call withLang = call;
  withLang.environment = {{"LANG", "C"}};
  EXPECT_EQ(MakeSpawnRequest(withLang, Launcher{"/win", ".exe", {"wine"}, {}}, Host({})).environment,
            (Environment{{"LANG", "C"}}));
}

// ---------------------------------------------------------------------------------------------
// Site layout helpers.

TEST(TextsTest, Utf16LeFromUtf8) {
  struct Case {
    std::string utf8;
    std::string bytes;
  };
  // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give D83D, its lower ten 0x200 give DE00,
  // each written low byte first. Malformed input yields one U+FFFD per byte, since decoding
  // resumes at the next byte. The literal after "a\xFF" is split because 'b' would count as a hex
  // digit.
  const Case cases[] = {
      {"", ""},
      {"A;\n", "A\0;\0\n\0"s},
      {"\xC3\xBC", "\xFC\0"s},                    // ü, two bytes
      {"\xE6\x97\xA5", "\xE5\x65"s},              // 日, three bytes
      {"\xF0\x9F\x98\x80", "\x3D\xD8\x00\xDE"s},  // U+1F600, a surrogate pair
      {"a\xFF"
       "b",
       "a\0\xFD\xFF"
       "b\0"s},                                       // a byte that is not UTF-8
      {"\xE6\x97", "\xFD\xFF\xFD\xFF"s},              // a cut-off sequence, byte by byte
      {"\xC0\xAF", "\xFD\xFF\xFD\xFF"s},              // an overlong form
      {"\xED\xA0\x80", "\xFD\xFF\xFD\xFF\xFD\xFF"s},  // an encoded surrogate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16LeFromUtf8(c.utf8, false), c.bytes) << c.utf8;
  }
  EXPECT_EQ(Utf16LeFromUtf8("A"),
            "\xFF\xFE"
            "A\0"s);
  // Text already in UTF-16 is not checked: a lone surrogate passes through unchanged.
  EXPECT_EQ(Utf16Le(u"\xD800x", true), "\xFF\xFE\x00\xD8x\0"s);
}

TEST(TextsTest, CrlfWritesEveryLineFeedAsTextModeDoes) {
  // The character before a line feed is not looked at, so an existing CR LF becomes CR CR LF.
  EXPECT_EQ(Crlf("a\nb\r\n\n"), "a\r\nb\r\r\n\r\n");
  EXPECT_EQ(Crlf("no line end"), "no line end");
}

TEST(TextsTest, CallsOwnVariablesInTheCallsOrderWithoutTheOthers) {
  const Environment call = {{"B", "2"}, {"A", "1"}, {"UNSHOWN", "x"}};
  // Names are compared whole, so "AB=3" is not taken for A, and UNSHOWN, which has no line in the
  // text, adds none.
  EXPECT_EQ(CallsOwnVariables("WINEDEBUG=-all<br>\r\nAB=3<br>\r\nA=1<br>\r\nB=2<br>\r\n",
                              "<br>\r\n", call),
            "B=2<br>\r\nA=1<br>\r\n");
  // Without a line end after the last line the text comes back as it was, not reordered.
  EXPECT_EQ(CallsOwnVariables("A=1\r\nB=2", "\r\n", call), "A=1\r\nB=2");
}

TEST(RequestsTest, ExtraVariablesReplaceOrFollowTheRequestsOwn) {
  EXPECT_EQ(GetRequest("a=1", {{"SERVER_NAME", "web1"}, {"REMOTE_USER", "jo"}}),
            (Environment{{"REQUEST_METHOD", "GET"},
                         {"QUERY_STRING", "a=1"},
                         {"SERVER_NAME", "web1"},
                         {"REMOTE_USER", "jo"}}));
  // The length counts bytes, not characters: six ASCII bytes and two for ü make 8.
  EXPECT_EQ(PostRequest("a=1&b=ü"),
            (Environment{{"REQUEST_METHOD", "POST"},
                         {"CONTENT_LENGTH", "8"},
                         {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
                         {"SERVER_NAME", "localhost"}}));
}

TEST(TempFolderTest, RemovesEverythingItHoldsEvenWhatATestLockedAndNothingBeyond) {
  TempFolder outside;
  WriteFile(outside.path() / "keep", "k");
  // Declared outside the block so that the path can still be checked once the folder's destructor
  // has run.
  std::filesystem::path path;
  {
    TempFolder folder;
    path = folder.path();
    WriteFile(path / "site1" / "deep" / "page.htm", "x");
    EXPECT_EQ(ReadFile(path / "site1" / "deep" / "page.htm"), "x");
    // Removal must delete the link itself and not follow it into the other folder.
    std::filesystem::create_directory_symlink(outside.path(), path / "site1" / "link");
    // The inner folder is locked first: once "site1" has no permissions, an ordinary user can no
    // longer reach "deep". Root is not held back by either.
    std::filesystem::permissions(path / "site1" / "deep", std::filesystem::perms::owner_read);
    std::filesystem::permissions(path / "site1", std::filesystem::perms::none);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(ReadFile(outside.path() / "keep"), "k");
  // A missing file reads as "", the same as an empty one, so removal is checked with `exists`
  // instead.
  EXPECT_EQ(ReadFile(path / "missing"), "");
}

}  // namespace
}  // namespace cgitest

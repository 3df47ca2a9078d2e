/*
 * Checks the platform's text decoding and upper-casing against fixed expected strings, and its
 * answers about the process: environment, working directory and executable folder. The text tests
 * stand alone. The environment and kept-directory tests change state that the whole process
 * shares, so they set it up first, take a snapshot and compare later answers with it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/platform.h"
#include "tests/support/scratch_folder.h"

namespace {

// Sets a variable in the environment the process started with, before the platform's copy of it
// is first read.
void SetStartingVariable(const char* name, const char* value) {
#ifdef _WIN32
  ::_putenv_s(name, value);
#else
  ::setenv(name, value, 1);
#endif
}

// In "+HOST;" the four letters are base64 digits giving 24 bits: the first 16 make U+1CE4, the
// other 8 are dropped, and the ";" ends the run and stays. A "-" that ends a run is swallowed, and
// bytes from 0x80 up become the code unit of the same value.
TEST(DecodeUtf7, ReadsAsTheWindowsConversionDoes) {
  struct Case {
    std::string bytes;
    std::u16string text;
  } const cases[] = {
      {"SERVER=WEBHOST1;", u"SERVER=WEBHOST1;"},
      {"SERVER=WEB+HOST;", u"SERVER=WEB\u1CE4;"},
      {"a+-b", u"a+b"},
      {"+AGEAYgBj-", u"abc"},
      {"+AGEAYgBj.", u"abc."},
      {"Hi Mom -+Jjo--!", u"Hi Mom -\u263A-!"},
      {"back\\slash~", u"back\\slash~"},
      {"\xE9\x80", u"\u00E9\u0080"},
      {"end+", u"end"},
      {"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::DecodeUtf7(c.bytes), c.text) << c.bytes;
}

TEST(UpperCaseFull, UpperCasesEveryLetterAndKeepsTheLength) {
  EXPECT_EQ(platform::UpperCaseFull(u"j\u00F8rgen \u00E9t\u00E9 \u03B1\u03B2"),
            u"J\u00D8RGEN \u00C9T\u00C9 \u0391\u0392");
  EXPECT_EQ(platform::UpperCaseFull(u"\u00DF"), u"\u00DF");          // no one-unit capital
  EXPECT_EQ(platform::UpperCaseFull(u"\U00010428"), u"\U00010400");  // beyond the BMP
  const std::u16string lone(1, char16_t(0xD800));
  EXPECT_EQ(platform::UpperCaseFull(lone), lone);
}

// 0x81 has no character in Windows-1252 and comes through as U+0081, not as a replacement.
TEST(DecodeDefaultCodePage, IsWindows1252) {
  EXPECT_EQ(platform::DecodeDefaultCodePage("caf\xE9 \x80\x81\x9F"),
            u"caf\u00E9 \u20AC\u0081\u0178");
}

TEST(Environment, UpperCasesAValueInTheProcessCopyAndKeepsItsPlace) {
  SetStartingVariable("PLATFORM_TEST_NAME", "web-Host1");
  auto& environment = platform::ProcessEnvironment();
  const auto before = environment.EntriesNarrow();
  environment.UpperCaseValue("PLATFORM_TEST_NAME");
  EXPECT_EQ(environment.GetNarrow("PLATFORM_TEST_NAME"), "WEB-HOST1");
  EXPECT_EQ(environment.GetWide("PLATFORM_TEST_NAME"), u"WEB-HOST1");
  const auto after = environment.EntriesNarrow();
  ASSERT_EQ(before.size(), after.size());
  // Entries are compared by index, so the changed one must stay at the position it had in the
  // earlier snapshot.
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i].rfind("PLATFORM_TEST_NAME=", 0) == 0) {
      EXPECT_EQ(after[i], "PLATFORM_TEST_NAME=WEB-HOST1");
    }
  }
  EXPECT_FALSE(environment.GetNarrow("PLATFORM_TEST_UNSET"));
}

TEST(Process, WorkingAndExecutableFolders) {
  const auto cwd = platform::WorkingDirectoryNarrow();
  ASSERT_TRUE(cwd);
#ifdef _WIN32
  EXPECT_EQ(cwd->substr(1, 2), ":\\");  // a drive letter (Wine shows / as drive Z)
#else
  EXPECT_EQ(cwd->front(), '/');
#endif
  const auto exe = platform::ExecutableFolder();
  ASSERT_TRUE(exe);
  EXPECT_EQ(exe->back(), platform::kFolderSeparator);
}

TEST(Process, AKeptWorkingDirectoryStaysUntilItGoes) {
  cgitest::ScratchFolder started, movedTo;
  cgitest::WorkingDirectoryScope inStarted(started.path());
  const auto wide = platform::WorkingDirectory();
  const auto narrow = platform::WorkingDirectoryNarrow();
  {
    const platform::KeptWorkingDirectory kept;
    // Declared after `kept`, so it is destroyed first and the process is back in the first folder
    // when the keeping ends.
    cgitest::WorkingDirectoryScope inMovedTo(movedTo.path());
    EXPECT_EQ(platform::WorkingDirectory(), wide);
    EXPECT_EQ(platform::WorkingDirectoryNarrow(), narrow);
    {
      const platform::KeptWorkingDirectory inner;  // keeps what the outer one keeps
      EXPECT_EQ(platform::WorkingDirectory(), wide);
    }
    // The end of the inner object must not release what the outer one still keeps.
    EXPECT_EQ(platform::WorkingDirectory(), wide);
  }
  EXPECT_EQ(platform::WorkingDirectory(), wide) << "back in the first folder";
  cgitest::WorkingDirectoryScope inMovedTo(movedTo.path());
  EXPECT_NE(platform::WorkingDirectory(), wide) << "asked afresh once nothing keeps it";
}

}  // namespace

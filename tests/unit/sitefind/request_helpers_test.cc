// The script's site folder and the settings of sitefind.ini.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "sitefind/site_folder.h"
#include "sitefind/sitefind_settings.h"

namespace sitefind {
namespace {

// These tests run on plain text and need no files. One table checks how a script name is cut down
// to the folder between its first folder and the program name. The others send settings text
// through parsing and interpretation, which give either complete settings or the name of the key
// at fault.
TEST(ScriptSubFolder, DropsTheFirstVirtualFolderAndTheProgramName) {
  struct Case {
    std::string scriptName, folder;
  };
  // Of the first name, the leading folder and the program go and the middle stays with its closing
  // slash. The second has only one folder, so nothing is left.
  const Case cases[] = {
      {"/site/scripts/sitefind.exe", "scripts/"},
      {"/scripts/sitefind.exe", ""},
      {"/x/y/z.exe", "y/"},
      {"/a/b/c/d.exe", "b/c/"},
      {"sitefind.exe", "sitefind.exe"},  // no folder part: the text stays whole
      {"/", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScriptSubFolder(c.scriptName), c.folder) << c.scriptName;
  }
}

// Running both steps lets a failure in either one show in the same error field.
toolkit::SettingsRead<sitefind::SitefindSettings> Interpret(std::string_view text) {
  return InterpretSettings(toolkit::ParseSettings(text, SitefindSettingKeys()));
}

TEST(SitefindSettings, ReadsRootsTheDebugSwitchThreadsAndLimits) {
  const toolkit::SettingsRead<sitefind::SitefindSettings> defaults = Interpret("");
  // The settings are optional, so the test must stop here if they are empty, before the lines
  // below read through them.
  ASSERT_TRUE(defaults.settings);
  EXPECT_FALSE(defaults.settings->allowDebug);
  EXPECT_TRUE(defaults.settings->searchRoots.empty());
  EXPECT_EQ(defaults.settings->threads, 0u);
  EXPECT_EQ(defaults.settings->requestLimits.maxBytes, 1024u * 1024u);
  EXPECT_EQ(defaults.settings->requestLimits.maxFields, 10000u);

  // Empty pieces between semicolons are dropped, while a blank inside a folder name stays. 256 is
  // the highest thread count accepted, as 257 is refused below, and 0x10 is read as hexadecimal,
  // giving 16.
  const toolkit::SettingsRead<sitefind::SitefindSettings> set = Interpret(
      "AllowDebug=1\nSearchRoots=/srv/a;;/srv/b c;\nThreads=256\nMaxRequestBytes=2048\n"
      "MaxFields=0x10\n");
  ASSERT_TRUE(set.settings);
  EXPECT_TRUE(set.settings->allowDebug);
  EXPECT_EQ(set.settings->searchRoots, (std::vector<std::string>{"/srv/a", "/srv/b c"}));
  EXPECT_EQ(set.settings->threads, 256u);
  EXPECT_EQ(set.settings->requestLimits.maxBytes, 2048u);
  EXPECT_EQ(set.settings->requestLimits.maxFields, 16u);
}

TEST(SitefindSettings, ErrorsNameTheKey) {
  struct Case {
    std::string text, error;
  };
  // A key that is present but empty is an error, unlike a missing key, which takes its default.
  // Numbers with a leading blank, a sign or padding zeros are refused, and 4294967296 is one more
  // than 32 bits can hold.
  const Case cases[] = {
      {"AllowDebug=yes\n", "AllowDebug"},
      {"AllowDebug=\n", "AllowDebug"},
      {"Other=1\n", "Other"},
      {"Threads=257\n", "Threads"},
      {"Threads=\n", "Threads"},
      {"Threads= 4\n", "Threads"},
      {"Threads=-1\n", "Threads"},
      {"Threads=0004\n", "Threads"},
      {"MaxRequestBytes=4294967296\n", "MaxRequestBytes"},
      {"MaxFields= 10\n", "MaxFields"},
  };
  for (const Case& c : cases) {
    const toolkit::SettingsRead<sitefind::SitefindSettings> read = Interpret(c.text);
    EXPECT_FALSE(read.settings) << c.text;
    EXPECT_EQ(read.error, c.error) << c.text;
  }
  // A read that failed earlier keeps its own error text on the way through.
  EXPECT_EQ(InterpretSettings(toolkit::SettingsRead<>{std::nullopt, "settings file"}).error,
            "settings file");
}

}  // namespace
}  // namespace sitefind

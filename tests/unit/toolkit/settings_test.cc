#include "toolkit/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/unicode.h"
#include "tests/support/fake_process.h"
#include "tests/support/scratch_folder.h"

namespace toolkit {
namespace {

constexpr std::string_view kKeys[] = {"CipherKeyText", "HashSuffix", "AllowDebug"};

TEST(ParseSettings, KeyValueLines) {
  const SettingsRead read = ParseSettings(
      "\xEF\xBB\xBF# comment\r\n"
      "; another\n"
      "\n"
      "   \r\n"
      "CipherKeyText= a=b  \r\n"
      "HashSuffix=XY\n"
      "HashSuffix=ZW\n"
      "AllowDebug=",
      kKeys);
  ASSERT_TRUE(read.settings.has_value()) << read.error;
  EXPECT_EQ(read.settings->Get("CipherKeyText", "d"), " a=b  ");
  EXPECT_EQ(read.settings->Get("HashSuffix", "d"), "ZW");
  EXPECT_EQ(read.settings->Get("AllowDebug", "d"), "");
  EXPECT_EQ(read.settings->Get("Other", "fallback"), "fallback");

  const SettingsRead empty = ParseSettings("", kKeys);
  ASSERT_TRUE(empty.settings.has_value());
  EXPECT_TRUE(empty.settings->values.empty());
}

TEST(ParseSettings, ErrorsNameTheKeyNeverTheValue) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"hashsuffix=XY", "hashsuffix"},  // keys are case-sensitive
      {"HashSuffix=XY\nUnknown=secret", "Unknown"},
      {" HashSuffix=XY", " HashSuffix"},  // nothing is trimmed
      {"HashSuffix", "settings file"},    // no '=': the line may be a value, never shown
      {"Harbor Tinsel Quartz Plumes", "settings file"},
      {"=x", ""},
  };
  for (const auto& row : cases) {
    const SettingsRead read = ParseSettings(row.text, kKeys);
    EXPECT_FALSE(read.settings.has_value()) << row.text;
    EXPECT_EQ(read.error, row.error) << row.text;
  }
}

TEST(ReadSettings, TheNamedFileMustExistTheOneBesideTheProgramNeedNot) {
  cgitest::ScratchFolder scratch;
  scratch.Write("good.ini", "HashSuffix=QQ\r\n");
  scratch.Write("bad.ini", "Nope=1\r\n");
  const auto path = [&](const char* name) { return (scratch.path() / name).string(); };

  {
    cgitest::FakeProcess process({{"TEST_SETTINGS", path("good.ini")}});
    const SettingsRead read = ReadSettings("TEST_SETTINGS", u"absent.ini", kKeys);
    ASSERT_TRUE(read.settings.has_value());
    EXPECT_EQ(read.settings->Get("HashSuffix", ""), "QQ");
  }
  {
    cgitest::FakeProcess process({{"TEST_SETTINGS", path("bad.ini")}});
    EXPECT_EQ(ReadSettings("TEST_SETTINGS", u"absent.ini", kKeys).error, "Nope");
  }
  for (const std::string& named : {path("missing.ini"), scratch.path().string(), std::string()}) {
    cgitest::FakeProcess process({{"TEST_SETTINGS", named}});
    const SettingsRead read = ReadSettings("TEST_SETTINGS", u"absent.ini", kKeys);
    EXPECT_FALSE(read.settings.has_value()) << named;
    EXPECT_EQ(read.error, "settings file");
  }
  {
    // Not named: the file beside the test program, which is not there, so every default holds.
    cgitest::FakeProcess process;
    const SettingsRead read =
        ReadSettings("TEST_SETTINGS", u"no-such-settings-file-here.ini", kKeys);
    ASSERT_TRUE(read.settings.has_value()) << read.error;
    EXPECT_TRUE(read.settings->values.empty());
  }
}

TEST(ReadSettings, TheFileBesideTheProgramIsRead) {
  const auto folder = platform::ExecutableFolder();
  ASSERT_TRUE(folder.has_value());
  cgitest::ScratchFolder scratch;  // only for a name no other test uses
  const std::string name = scratch.path().filename().string() + ".ini";
  const std::filesystem::path file = std::filesystem::path(platform::Utf16ToUtf8(*folder)) / name;
  {
    std::ofstream out(file, std::ios::binary);
    out << "AllowDebug=1\r\n";
  }
  cgitest::FakeProcess process;
  const SettingsRead read = ReadSettings("TEST_SETTINGS", platform::Utf8ToUtf16(name), kKeys);
  std::filesystem::remove(file);
  ASSERT_TRUE(read.settings.has_value()) << read.error;
  EXPECT_EQ(read.settings->Get("AllowDebug", "0"), "1");
}

TEST(ReadSettingsFile, TheFirstFolderThatHoldsTheFileSpeaks) {
  // "beside" stands for the executable's folder, "installed" for /etc/site-cgi/.
  cgitest::ScratchFolder scratch;
  scratch.Write("beside/set.ini", "HashSuffix=BE\n");
  scratch.Write("installed/set.ini", "HashSuffix=IN\n");
  scratch.Write("blocked/set.ini/x", "");  // a folder where the file is expected
  scratch.Write("empty/x", "");
  const auto folder = [&](const char* name) {
    return platform::Utf8ToUtf16((scratch.path() / name).string() + "/");
  };

  const struct {
    std::vector<const char*> folders;
    const char* suffix;  // nullptr: a settings error
  } cases[] = {
      {{"beside", "installed"}, "BE"},
      {{"empty", "installed"}, "IN"},
      {{"blocked", "installed"}, nullptr},  // never passed over for the next folder's values
      {{"empty", "empty"}, ""},             // none: every default
      {{}, ""},
  };
  for (const auto& row : cases) {
    std::vector<std::u16string> folders;
    for (const char* name : row.folders) folders.push_back(folder(name));
    const SettingsRead read = ReadSettingsFile(u"set.ini", folders, kKeys);
    const std::string label = row.folders.empty() ? "no folder" : row.folders.front();
    if (!row.suffix) {
      EXPECT_FALSE(read.settings.has_value()) << label;
      EXPECT_EQ(read.error, "settings file") << label;
      continue;
    }
    ASSERT_TRUE(read.settings.has_value()) << label << ": " << read.error;
    EXPECT_EQ(read.settings->Get("HashSuffix", ""), row.suffix) << label;
  }
}

}  // namespace
}  // namespace toolkit

/*
 * Checks how settings become a FormpostSettings or an error text, first from values held in memory
 * and then from real files in a scratch folder. Cases in memory go straight to ResolveSettings,
 * while the last test goes through ReadFormpostSettings, which finds its file by an environment
 * variable. A refused setting leaves the settings empty and the error names the key or the file.
 * The cipher tables and the key are also followed into E2Cipher, to show that they change the
 * texts.
 */
#include "formpost/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "formpost/e2_cipher.h"
#include "platform/platform.h"
#include "platform/unicode.h"
#include "tests/support/fake_process.h"
#include "tests/support/scratch_folder.h"

namespace formpost {
namespace {

namespace fs = std::filesystem;

// Gives the settings as they would stand after a file that sets this one key, without writing a
// file.
toolkit::Settings FileSetting(std::string key, std::string value) {
  toolkit::Settings file;
  file.values.emplace(std::move(key), std::move(value));
  return file;
}

// Writes the tables as hexadecimal words, p first and then the boxes in order, under a comment
// line. The word count is free: 1041 cuts off the last table word and 1043 adds one zero word
// after the tables.
std::string TablesText(const CipherTables& tables, std::size_t words) {
  std::string text = "# tables\n";
  std::size_t written = 0;
  char word[16];
  auto put = [&](std::uint32_t w) {
    // The count goes up even for words that are not written, so after a cut it is already past the
    // limit and the zero filling below does not run.
    if (written++ >= words) return;
    std::snprintf(word, sizeof word, "%08X, ", w);
    text += word;
  };
  for (const auto w : tables.p) put(w);
  for (const auto& box : tables.s) {
    for (const auto w : box) put(w);
  }
  while (written < words) put(0);
  return text;
}

class SettingsFiles : public ::testing::Test {
 protected:
  // Returns the full path, because the settings take a path as text and the tests do not run
  // inside the scratch folder.
  std::string Write(const std::string& name, const std::string& text) {
    folder_.Write(name, text);
    return (root_ / name).string();
  }
  cgitest::ScratchFolder folder_;
  // Refers into folder_, so it must stay declared after it: members are initialised in the order
  // of their declaration.
  const fs::path& root_ = folder_.path();
};

TEST(FormpostSettings, DefaultsWhenTheFileSetsNothing) {
  const toolkit::SettingsRead<FormpostSettings> read = ResolveSettings({});
  ASSERT_TRUE(read.settings);
  EXPECT_EQ(read.settings->cipherKeyText, "Harbor Tinsel Quartz Plumes");
  EXPECT_EQ(read.settings->legacyPassphrase, "Brennicor");
  EXPECT_EQ(read.settings->hashSuffix, u"BN");
  EXPECT_EQ(read.settings->hash.initial, 5381u);
  EXPECT_EQ(read.settings->hash.multiplier, 33u);
  EXPECT_EQ(read.settings->hash.unitMultiplier, 7u);
  EXPECT_EQ(read.settings->hash.offset, 32u);
  EXPECT_EQ(read.settings->tables, PublishedTables());
}

// The limits are tried from both sides where it matters: a key text of 8 characters is accepted
// and one of 7 is refused, and 4294967295, the largest 32-bit value, is accepted while 4294967296
// is refused. Numbers may be decimal or 0x with digits after it; a sign, a leading blank, trailing
// letters and an empty value are refused.
TEST(FormpostSettings, ValuesAreCheckedAndErrorsNameTheKey) {
  struct Case {
    std::string key, value, error;  // empty error: accepted
  };
  const Case cases[] = {
      {"CipherKeyText", "Eight ch", ""},
      {"CipherKeyText", "Seven c", "CipherKeyText"},
      {"HashSuffix", "QZ", ""},
      {"HashSuffix", "bn", "HashSuffix"},
      {"HashSuffix", "B", "HashSuffix"},
      {"HashSuffix", "BNX", "HashSuffix"},
      {"PasswordHashInitial", "0x1505", ""},
      {"PasswordHashMultiplier", "4294967295", ""},
      {"PasswordHashMultiplier", "4294967296", "PasswordHashMultiplier"},
      {"PasswordHashUnitMultiplier", "-7", "PasswordHashUnitMultiplier"},
      {"PasswordHashUnitMultiplier", " 7", "PasswordHashUnitMultiplier"},
      {"PasswordHashOffset", "", "PasswordHashOffset"},
      {"PasswordHashOffset", "0x", "PasswordHashOffset"},
      {"PasswordHashOffset", "12a", "PasswordHashOffset"},
      {"PasswordHashInitial", "0x1G", "PasswordHashInitial"},
      {"CipherTables", "/nonexistent/tables.txt", "CipherTables file"},
      {"MaxRequestBytes", "0x800000", ""},
      {"MaxRequestBytes", "1e6", "MaxRequestBytes"},
      {"MaxFields", "0", ""},
      {"MaxFields", "-1", "MaxFields"},
  };
  for (const Case& c : cases) {
    const toolkit::SettingsRead<FormpostSettings> read =
        ResolveSettings(FileSetting(c.key, c.value));
    // Settings and error exclude each other: settings are present exactly when the expected error
    // is empty.
    EXPECT_EQ(read.settings.has_value(), c.error.empty()) << c.key << "=" << c.value;
    EXPECT_EQ(read.error, c.error) << c.key << "=" << c.value;
  }
  EXPECT_EQ(ResolveSettings(FileSetting("PasswordHashInitial", "0x1505")).settings->hash.initial,
            0x1505u);
  // 0x800000 is 8388608, eight times the default of 1024 * 1024 checked below, so the value must
  // have come from the setting.
  EXPECT_EQ(
      ResolveSettings(FileSetting("MaxRequestBytes", "0x800000")).settings->requestLimits.maxBytes,
      0x800000u);
  const toolkit::RequestLimits defaults = ResolveSettings({}).settings->requestLimits;
  EXPECT_EQ(defaults.maxBytes, 1024u * 1024u);
  EXPECT_EQ(defaults.maxFields, 10000u);
}

TEST_F(SettingsFiles, TablesFileMustHoldExactly1042Words) {
  CipherTables custom = PublishedTables();
  // One changed bit tells the tables read from the file apart from the published ones.
  custom.s[2][7] ^= 1;
  const toolkit::SettingsRead<FormpostSettings> good =
      ResolveSettings(FileSetting("CipherTables", Write("good.txt", TablesText(custom, 1042))));
  ASSERT_TRUE(good.settings);
  EXPECT_EQ(good.settings->tables, custom);

  // One word too few and one too many are both refused with the plain key, whereas a file that
  // cannot be read gives the key followed by the word file, as in the cases above.
  for (const std::size_t words : {1041u, 1043u}) {
    const toolkit::SettingsRead<FormpostSettings> bad =
        ResolveSettings(FileSetting("CipherTables", Write("bad.txt", TablesText(custom, words))));
    EXPECT_FALSE(bad.settings);
    EXPECT_EQ(bad.error, "CipherTables");
  }
}

TEST_F(SettingsFiles, TheCustomTablesAndKeyDecideTheE2Texts) {
  CipherTables custom = PublishedTables();
  // A single changed bit in the first p word must already keep the text from decrypting to pw, and
  // so must a different key with unchanged tables.
  custom.p[0] ^= 0x80000000u;
  const FormpostSettings defaults;
  const E2Cipher published(PublishedTables(), defaults.cipherKeyText);
  const E2Cipher changedTables(custom, defaults.cipherKeyText);
  const E2Cipher changedKey(PublishedTables(), "Another key text");
  const std::u16string e2 = published.EncryptE2(u"pw");
  EXPECT_NE(changedTables.DecryptE2(e2), u"pw");
  EXPECT_NE(changedKey.DecryptE2(e2), u"pw");
}

// The file named by FORMPOST_SETTINGS, read through the process's environment.
TEST_F(SettingsFiles, TheFileNamedByTheEnvironmentIsRead) {
  cgitest::FakeProcess process;
  // Points the variable at another file; each ReadFormpostSettings call after it reads afresh.
  auto setFile = [&process](const std::string& path) {
    process.environment().Set("FORMPOST_SETTINGS", path);
  };

  // Mixes CR LF and LF line ends, an empty line and both comment signs, # and ;. The file leaves
  // out PasswordHashInitial, which therefore keeps its default of 5381.
  setFile(Write("formpost.ini",
                "# site settings\r\nCipherKeyText=Custom key text\r\n\r\n"
                "; hash\nHashSuffix=QZ\nPasswordHashOffset=0x30\n"));
  toolkit::SettingsRead<FormpostSettings> read = ReadFormpostSettings();
  ASSERT_TRUE(read.settings) << read.error;
  EXPECT_EQ(read.settings->cipherKeyText, "Custom key text");
  EXPECT_EQ(read.settings->hashSuffix, u"QZ");
  EXPECT_EQ(read.settings->hash.offset, 0x30u);
  EXPECT_EQ(read.settings->hash.initial, 5381u);

  // An unknown key is an error rather than being skipped, and the error holds the key alone, not
  // the value beside it.
  setFile(Write("unknown.ini", "CipherKey=top secret value\n"));
  read = ReadFormpostSettings();
  EXPECT_FALSE(read.settings);
  EXPECT_EQ(read.error, "CipherKey");

  setFile(Write("short.ini", "CipherKeyText=tiny\n"));
  read = ReadFormpostSettings();
  EXPECT_FALSE(read.settings);
  EXPECT_EQ(read.error, "CipherKeyText");

  // A file that is named but absent is an error; the defaults do not step in for it.
  setFile((root_ / "absent.ini").string());
  read = ReadFormpostSettings();
  EXPECT_FALSE(read.settings);
  EXPECT_EQ(read.error, "settings file");
}

}  // namespace
}  // namespace formpost

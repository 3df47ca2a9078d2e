#include "formpost/passwords.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "formpost/password_file.h"
#include "formpost/utf16le.h"
#include "tests/support/scratch_folder.h"

namespace formpost {
namespace {

namespace fs = std::filesystem;

const Passwords& DefaultPasswords() {
  static const Passwords passwords{FormpostSettings()};
  return passwords;
}

// A site folder and a separate working directory, both empty at the start; the process works
// in the latter while the test runs.
class PasswordFileTest : public ::testing::Test {
 protected:
  // Makes both folders; the working directory is the second.
  static fs::path MakeFolders(const cgitest::ScratchFolder& folder) {
    folder.MakeFolder("site");
    folder.MakeFolder("work");
    return folder.path() / "work";
  }

  static void WritePasswordFile(const fs::path& folder, std::u16string_view content) {
    std::string bytes;
    AppendUtf16Le(bytes, content);
    std::ofstream(folder / "Passwrd", std::ios::binary) << bytes;
  }

  std::u16string Site() const {
    const std::string text = (root_ / "site").string() + "/";
    return std::u16string(text.begin(), text.end());
  }

  std::optional<PasswordForm> Verify(std::u16string_view user, std::u16string_view password) const {
    return DefaultPasswords().VerifyUser(user, password, Site(), missing_);
  }

  cgitest::ScratchFolder folder_;
  const fs::path& root_ = folder_.path();
  cgitest::WorkingDirectoryScope inWork_{MakeFolders(folder_)};
  MissingPasswordFile missing_ = MissingPasswordFile::kAccepts;  // as the CGI mode
};

TEST_F(PasswordFileTest, LineEndsAndMarkDoNotMatter) {
  const std::u16string salted = DefaultPasswords().SaltedHash(u"pw");
  const std::u16string layouts[] = {
      u"amy\t1\nbob\t" + salted + u"\ncat\t2\n", u"amy\t1\r\nbob\t" + salted + u"\r\ncat\t2\r\n",
      u"\uFEFFbob\t" + salted + u"\r\n",
      u"amy\t1\nbob\t" + salted,  // last line without a line end
  };
  for (const std::u16string& content : layouts) {
    WritePasswordFile(root_ / "site", content);
    EXPECT_EQ(Verify(u"bob", u"pw"), (PasswordForm{PasswordFormKind::kSaltedHash, salted}));
    EXPECT_EQ(Verify(u"ob", u"pw"), std::nullopt);   // whole user ids only
    EXPECT_EQ(Verify(u"Bob", u"pw"), std::nullopt);  // case-sensitive
    EXPECT_EQ(Verify(u"bob", u"px"), std::nullopt);
  }
}

TEST_F(PasswordFileTest, StoredTextMustMatchWhole) {
  const std::u16string salted = DefaultPasswords().SaltedHash(u"pw");
  WritePasswordFile(root_ / "site", u"bob\t" + salted + u"7\n");  // its form 1 is a beginning
  EXPECT_EQ(Verify(u"bob", u"pw"), std::nullopt);
  WritePasswordFile(root_ / "site", u"bob\t" + salted + u"\r\r\n");  // a CR that is no line end
  EXPECT_EQ(Verify(u"bob", u"pw"), std::nullopt);
}

TEST_F(PasswordFileTest, ContentEndsAtTheFirstZeroUnit) {
  const std::u16string salted = DefaultPasswords().SaltedHash(u"pw");
  WritePasswordFile(root_ / "site",
                    u"amy\t" + salted + std::u16string(1, u'\0') + u"\nbob\t" + salted);
  EXPECT_TRUE(Verify(u"amy", u"pw"));
  EXPECT_EQ(Verify(u"bob", u"pw"), std::nullopt);
}

TEST_F(PasswordFileTest, EveryStoredFormIsMatchedByTheRightPasswordForm) {
  const Passwords& p = DefaultPasswords();
  WritePasswordFile(root_ / "site", u"salted\t" + p.SaltedHash(u"one") + u"\nplain\t" +
                                        p.PasswordHash(u"two") + u"\ne2\t" +
                                        p.convertnewpassword(u"thr\u00E9e") +
                                        u"\nlegacy\tfDbjykkqSNsxvLCTZbT\nempty\t0\n");
  EXPECT_EQ(Verify(u"salted", u"one"),
            (PasswordForm{PasswordFormKind::kSaltedHash, p.SaltedHash(u"one")}));
  EXPECT_EQ(Verify(u"plain", u"two"),
            (PasswordForm{PasswordFormKind::kPlainHash, p.PasswordHash(u"two")}));
  EXPECT_EQ(Verify(u"empty", u""), (PasswordForm{PasswordFormKind::kPlainHash, u"0"}));

  for (const auto& [user, password] :
       {std::pair{u"e2", u"thr\u00E9e"}, std::pair{u"legacy", u"secret1"}}) {
    const auto form = Verify(user, password);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->kind, PasswordFormKind::kNewE2);
    EXPECT_EQ(p.e2().DecryptE2(form->text), password);  // a new e2 text of the typed password
  }
  EXPECT_EQ(Verify(u"e2", u"three"), std::nullopt);
  EXPECT_EQ(Verify(u"legacy", u"secret2"), std::nullopt);
  EXPECT_EQ(Verify(u"salted", u"two"), std::nullopt);
}

TEST_F(PasswordFileTest, TwoLinesForOneUserEitherMatches) {
  const Passwords& p = DefaultPasswords();
  WritePasswordFile(root_ / "site", u"bob\t" + p.SaltedHash(u"first") + u"\nbob\t" +
                                        p.convertnewpassword(u"second") + u"\n");
  EXPECT_EQ(Verify(u"bob", u"first")->kind, PasswordFormKind::kSaltedHash);
  EXPECT_EQ(Verify(u"bob", u"second")->kind, PasswordFormKind::kNewE2);
}

TEST_F(PasswordFileTest, MissingFileAcceptsOnlyOutsideTheCheckMode) {
  EXPECT_EQ(
      Verify(u"anyone", u"anything"),
      (PasswordForm{PasswordFormKind::kSaltedHash, DefaultPasswords().SaltedHash(u"anything")}));
  EXPECT_TRUE(DefaultPasswords().checkuseridpassword(u"anyone", u"x", Site(), missing_));
  missing_ = MissingPasswordFile::kRefuses;
  EXPECT_EQ(Verify(u"anyone", u"anything"), std::nullopt);
}

TEST_F(PasswordFileTest, AFileThatIsThereButCannotBeOpenedRefusesEveryPoster) {
  // A folder in the file's place cannot be opened as a file, as an unreadable file cannot.
  fs::create_directory(root_ / "site" / "Passwrd");
  EXPECT_EQ(Verify(u"anyone", u"anything"), std::nullopt);
  // Nor is the working directory's file used in its place.
  WritePasswordFile(root_ / "work", u"bob\t" + DefaultPasswords().SaltedHash(u"pw") + u"\n");
  EXPECT_EQ(Verify(u"bob", u"pw"), std::nullopt);
}

TEST_F(PasswordFileTest, WorkingDirectoryIsTheFallback) {
  const std::u16string salted = DefaultPasswords().SaltedHash(u"pw");
  WritePasswordFile(root_ / "work", u"bob\t" + salted + u"\n");
  missing_ = MissingPasswordFile::kRefuses;
  EXPECT_EQ(Verify(u"bob", u"pw"), (PasswordForm{PasswordFormKind::kSaltedHash, salted}));
  // The site's own file wins when there is one.
  WritePasswordFile(root_ / "site", u"amy\t" + salted + u"\n");
  EXPECT_EQ(Verify(u"bob", u"pw"), std::nullopt);
}

TEST_F(PasswordFileTest, NameIsFoundInAnyLetterCase) {
  const std::u16string salted = DefaultPasswords().SaltedHash(u"pw");
  std::string bytes;
  AppendUtf16Le(bytes, u"bob\t" + salted);
  std::ofstream(root_ / "site" / "PASSWRD", std::ios::binary) << bytes;
  missing_ = MissingPasswordFile::kRefuses;
  EXPECT_TRUE(Verify(u"bob", u"pw"));
}

TEST(ComparePasswords, BothSidesAreDecryptedFirst) {
  const Passwords& p = DefaultPasswords();
  const std::u16string e2a = p.convertnewpassword(u"secret1");
  const std::u16string e2b = p.convertnewpassword(u"secret1");
  EXPECT_TRUE(p.ComparePasswords(e2a, e2b));
  EXPECT_TRUE(p.ComparePasswords(e2a, u"fDbjykkqSNsxvLCTZbT"));
  EXPECT_TRUE(p.ComparePasswords(u"fDbjykkqSNsxvLCTZbT", e2b));
  EXPECT_TRUE(p.ComparePasswords(u"178028", u"178028"));
  EXPECT_FALSE(p.ComparePasswords(u"178028", u"178128"));
  // The last digit of a hash text falls among the bits the legacy decoding drops.
  EXPECT_FALSE(p.ComparePasswords(u"178028", u"178029"));
  EXPECT_FALSE(p.ComparePasswords(e2a, p.convertnewpassword(u"secret2")));
  // Shorter than 24 units: not decrypted as e2, so it equals only itself.
  EXPECT_TRUE(p.ComparePasswords(u"e2XVIc", u"e2XVIc"));
  EXPECT_FALSE(p.ComparePasswords(u"e2XVIc", e2a));
}

// The password that the digits of a hash text would stand for if they were decrypted as a
// legacy text: a visitor could type it.
std::u16string LegacyReadingOf(std::u16string_view digits) {
  const std::optional<std::u16string> plain = DefaultPasswords().legacy().DecryptLegacy(digits);
  EXPECT_TRUE(plain);
  return plain.value_or(u"");
}

TEST(ComparePasswords, AHashTextIsMatchedOnlyByTheSameHashText) {
  const Passwords& p = DefaultPasswords();
  const std::u16string posing = LegacyReadingOf(u"178028");
  // Only the lowest six bits of each unit count in a legacy text, so "qwxprx" is the legacy
  // text that decrypts as "178028" would.
  struct Case {
    std::u16string stored, typedForm;
    bool equal;
  };
  const Case cases[] = {
      {u"178028", p.convertnewpassword(posing), false},
      {u"qwxprx", u"178028", false},
      {u"178028", u"qwxprx", false},
      {u"178028", u"178028", true},
      {u"qwxprx", p.convertnewpassword(posing), true},  // a legacy and an e2 text of one password
  };
  for (const Case& c : cases) {
    EXPECT_EQ(p.ComparePasswords(c.stored, c.typedForm), c.equal)
        << std::string(c.stored.begin(), c.stored.end());
    EXPECT_EQ(p.ComparePasswords(c.typedForm, c.stored), c.equal);
  }
}

TEST_F(PasswordFileTest, AStoredHashIsNotMatchedThroughItsLegacyReading) {
  const Passwords& p = DefaultPasswords();
  const std::u16string hash = p.SaltedHash(u"right");
  WritePasswordFile(root_ / "site", u"bob\t" + hash + u"\n");
  EXPECT_EQ(Verify(u"bob", LegacyReadingOf(hash)), std::nullopt);
  EXPECT_EQ(Verify(u"bob", u"right"), (PasswordForm{PasswordFormKind::kSaltedHash, hash}));
}

TEST(PasswordSettings, CustomSuffixAndConstantsChangeTheHashForms) {
  FormpostSettings settings;
  settings.hashSuffix = u"QZ";
  settings.hash = {1, 31, 3, 0};
  const Passwords custom(settings);
  EXPECT_EQ(custom.PasswordHash(u"a"), u"322");  // 1 * 31 + 97 * 3
  EXPECT_EQ(custom.SaltedHash(u"a"), custom.PasswordHash(u"aQZ"));
  EXPECT_NE(custom.SaltedHash(u"a"), DefaultPasswords().SaltedHash(u"a"));
}

}  // namespace
}  // namespace formpost

// The example site's password file holds every demo user in the form it claims, and formpost's
// password check accepts each with the right password through the expected password form.
#include <gtest/gtest.h>

#include <string>

#include "formpost/password_file.h"
#include "formpost/passwords.h"
#include "formpost/settings.h"
#include "tests/cgi/harness/harness.h"
#include "tests/web/passwords/demo_password_file.h"
#include "tests/web/passwords/demo_users.h"

namespace sitedemo {
namespace {

// Resolves an empty set of settings. If that fails, the expectation reports the error and the
// fallback avoids reading a missing value.
formpost::FormpostSettings DefaultSettings() {
  const auto read = formpost::ResolveSettings(toolkit::Settings{});
  EXPECT_TRUE(read.settings) << read.error;
  return read.settings.value_or(formpost::FormpostSettings{});
}

// VerifyUser is given the folder as UTF-16 text, not as a path.
std::u16string Wide(const std::filesystem::path& path) {
  const std::string text = path.string();
  return {text.begin(), text.end()};  // the test folders' paths are ASCII
}

// Checks every demo user against the password file in `folder`.
void ExpectDemoUsersAccepted(const std::filesystem::path& folder) {
  const formpost::FormpostSettings settings = DefaultSettings();
  const formpost::Passwords passwords(settings);
  const std::string bytes = cgitest::ReadFile(folder / "Passwrd");
  // A failed assertion leaves only this function, which is enough here as both tests end with the
  // call.
  ASSERT_FALSE(bytes.empty());
  ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE");

  for (const DemoUser& user : kDemoUsers) {
    SCOPED_TRACE(std::string(user.userId.begin(), user.userId.end()));
    const auto stored = formpost::StoredTextsOf(bytes, user.userId);
    // Exactly one line per user, so the form checked below is surely the one that VerifyUser
    // finds.
    ASSERT_EQ(stored.size(), 1u);
    const std::u16string& text = stored.front();
    switch (user.form) {
      case StoredForm::kSaltedHash:
        // The hashes give the same text for the same password and settings, so they can be
        // compared directly.
        EXPECT_EQ(text, passwords.SaltedHash(user.password));
        break;
      case StoredForm::kPlainHash:
        EXPECT_EQ(text, passwords.PasswordHash(user.password));
        break;
      case StoredForm::kE2:
        EXPECT_TRUE(text.starts_with(u"e2"));
        // Random filler makes each e2 text different, so the decrypted password is compared
        // instead of the stored text.
        EXPECT_EQ(passwords.e2().DecryptE2(text), std::u16string(user.password));
        break;
      case StoredForm::kLegacy:
        EXPECT_FALSE(text.starts_with(u"e2"));
        EXPECT_EQ(passwords.legacy().DecryptLegacy(text), std::u16string(user.password));
        break;
    }

    const auto form = passwords.VerifyUser(user.userId, user.password, Wide(folder),
                                           formpost::MissingPasswordFile::kRefuses);
    ASSERT_TRUE(form);
    // The accepted form can differ from the stored one: DAVE's text is legacy, but his typed
    // password is accepted as kNewE2.
    EXPECT_EQ(form->kind, user.acceptedAs);
    // Without this, a check that accepted every password would pass.
    EXPECT_FALSE(passwords.VerifyUser(user.userId, u"wrong password", Wide(folder),
                                      formpost::MissingPasswordFile::kRefuses));
  }
}

// Uses the Passwrd already in the site folder. Changing a demo user's password or the way hashes
// are made fails here until that file is written again.
TEST(DemoPasswords, TheSiteFileAcceptsEveryDemoUser) { ExpectDemoUsersAccepted(SITE_DEMO_FOLDER); }

// Covers the generator itself, with the file written and checked under the same default settings.
TEST(DemoPasswords, AFreshlyWrittenFileAcceptsEveryDemoUser) {
  const cgitest::TempFolder folder;
  cgitest::WriteFile(folder.path() / "Passwrd", DemoPasswordFile(DefaultSettings()));
  ExpectDemoUsersAccepted(folder.path());
}

}  // namespace
}  // namespace sitedemo

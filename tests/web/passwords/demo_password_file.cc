/*
 * Builds the example site's password file in memory from kDemoUsers. DemoPasswordFile goes through
 * the users in table order and has StoredText make each one's text in the form the table names,
 * using one Passwords object made from the given settings. The lines are collected as UTF-16 and
 * turned into bytes in a single step at the end. A legacy key that cannot be derived or applied
 * ends the call with an exception, so no partial file is returned.
 */
#include "tests/web/passwords/demo_password_file.h"

#include <stdexcept>

#include "formpost/passwords.h"
#include "formpost/six_bit.h"
#include "formpost/utf16le.h"
#include "platform/platform.h"
#include "tests/web/passwords/demo_users.h"

namespace sitedemo {
namespace {

// The legacy text: RC4 of the password's UTF-16LE units under the key derived from the
// passphrase, in the 6-bit text encoding.
std::u16string LegacyText(std::u16string_view password, const std::string& passphrase) {
  const auto key = platform::LegacyKey::Derive(passphrase);
  if (!key) throw std::runtime_error("the legacy key could not be derived");
  std::string plain;
  formpost::AppendUtf16Le(plain, password);
  const auto cipher = key->Apply(plain);
  if (!cipher) throw std::runtime_error("the legacy key could not be applied");
  return formpost::Encode6Bit(*cipher);
}

std::u16string StoredText(const DemoUser& user, const formpost::Passwords& passwords,
                          const formpost::FormpostSettings& settings) {
  switch (user.form) {
    case StoredForm::kSaltedHash:
      return passwords.SaltedHash(user.password);
    case StoredForm::kPlainHash:
      return passwords.PasswordHash(user.password);
    case StoredForm::kE2:
      return passwords.convertnewpassword(user.password);
    case StoredForm::kLegacy:
      return LegacyText(user.password, settings.legacyPassphrase);
  }
  // Reached only if the form holds a value outside the four enumerators.
  throw std::logic_error("unknown stored form");
}

}  // namespace

std::string DemoPasswordFile(const formpost::FormpostSettings& settings) {
  const formpost::Passwords passwords(settings);
  // The mark is added as a character, and the conversion below turns it into the bytes FF FE.
  std::u16string text = u"\uFEFF";
  for (const DemoUser& user : kDemoUsers) {
    text += user.userId;
    text += u'\t';
    text += StoredText(user, passwords, settings);
    text += u"\r\n";
  }
  std::string bytes;
  formpost::AppendUtf16Le(bytes, text);
  return bytes;
}

}  // namespace sitedemo

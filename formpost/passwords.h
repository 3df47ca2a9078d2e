// The password forms of a typed password, the comparison of stored texts and the look-up in
// the password file. Made once at start-up from the settings and only read afterwards.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formpost/e2_cipher.h"
#include "formpost/legacy_cipher.h"
#include "formpost/password_hash.h"
#include "formpost/settings.h"

namespace formpost {

// The password form that matched: 1 the salted hash, 2 the plain hash, 3 a new e2 text.
struct PasswordForm {
  int number = 0;
  std::u16string text;
  friend bool operator==(const PasswordForm&, const PasswordForm&) = default;
};

class Passwords {
 public:
  // Sets up both ciphers: the e2 key schedule now, the legacy key on first use.
  explicit Passwords(const FormpostSettings& settings);

  // The decimal hash with the settings' constants.
  std::u16string PasswordHash(std::u16string_view text) const;
  // Form 1: the hash of the password followed by the hash suffix.
  std::u16string SaltedHash(std::u16string_view password) const;
  // Form 3: a new e2 text of the password.
  std::u16string convertnewpassword(std::u16string_view password) const;

  // True when both texts stand for the same password. A hash text (decimal digits) equals only
  // the same text. Of two other texts, one of at least 24 units that begins with "e2" is
  // decrypted as an e2 text, every other one as a legacy text (a text that does not decrypt
  // stands for itself), and the plain texts are compared.
  bool ComparePasswords(std::u16string_view a, std::u16string_view b) const;

  // True when the password file of the directory (else of the working directory) holds the
  // user id with a stored text equal to, or standing for the same password as, passwordText.
  // A missing file accepts unless the check mode's flag is set.
  bool checkuseridpassword(std::u16string_view userId, std::u16string_view passwordText,
                           std::u16string_view directory) const;

  // The first of the three password forms of the typed password that the file accepts.
  std::optional<PasswordForm> VerifyUser(std::u16string_view userId, std::u16string_view password,
                                         std::u16string_view directory) const;

  const E2Cipher& e2() const { return e2_; }
  const LegacyCipher& legacy() const { return legacy_; }

 private:
  std::u16string PlainText(std::u16string_view text) const;

  E2Cipher e2_;
  LegacyCipher legacy_;
  std::u16string hashSuffix_;
  HashConstants hash_;
};

}  // namespace formpost

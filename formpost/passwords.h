// The password forms of a typed password, the comparison of stored texts and the look-up in
// the password file. Made once at start-up from the settings and only read afterwards.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formpost/e2_cipher.h"
#include "formpost/legacy_cipher.h"
#include "formpost/password_hash.h"
#include "formpost/settings.h"

namespace formpost {

// The three password forms of a typed password, in the order in which they are tried.
enum class PasswordFormKind { kSaltedHash = 1, kPlainHash = 2, kNewE2 = 3 };

// The password form that matched, and its text.
struct PasswordForm {
  PasswordFormKind kind = PasswordFormKind::kSaltedHash;
  std::u16string text;
  friend bool operator==(const PasswordForm&, const PasswordForm&) = default;
};

// The form a stored text is taken for: digits only are a hash text (salted or plain, which
// cannot be told apart), a text of at least 24 units that begins with "e2" an e2 text, every
// other text a legacy text.
enum class StoredKind { kHash, kE2, kLegacy };
StoredKind KindOfStoredText(std::u16string_view text);

// What a password file that is not there means: the CGI mode lets every poster in (a site
// without a password file is open), the check mode refuses.
enum class MissingPasswordFile { kAccepts, kRefuses };

class Passwords {
 public:
  // Sets up both ciphers; each is keyed on first use (the e2 key schedule, the legacy key).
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
  // A missing file accepts or refuses as the rule says.
  bool checkuseridpassword(std::u16string_view userId, std::u16string_view passwordText,
                           std::u16string_view directory, MissingPasswordFile rule) const;

  // The first of the three password forms of the typed password that the file accepts. The
  // file is read once for all three; a missing file matches form 1 at once when it accepts.
  std::optional<PasswordForm> VerifyUser(std::u16string_view userId, std::u16string_view password,
                                         std::u16string_view directory,
                                         MissingPasswordFile rule) const;

  const E2Cipher& e2() const { return e2_; }
  const LegacyCipher& legacy() const { return legacy_; }

 private:
  std::u16string PlainText(std::u16string_view text) const;
  // True when one of the user's stored texts is, or stands for, the password text.
  bool MatchesStoredText(const std::vector<std::u16string>& stored,
                         std::u16string_view passwordText) const;

  E2Cipher e2_;
  LegacyCipher legacy_;
  std::u16string hashSuffix_;
  HashConstants hash_;
};

}  // namespace formpost

#include "formpost/passwords.h"

#include <algorithm>

#include "formpost/password_file.h"
#include "formpost/wiped_bytes.h"

namespace formpost {
namespace {

constexpr std::size_t kShortestE2Text = 24;

}  // namespace

Passwords::Passwords(const FormpostSettings& settings)
    : e2_(settings.tables, settings.cipherKeyText),
      legacy_(settings.legacyPassphrase),
      hashSuffix_(settings.hashSuffix),
      hash_(settings.hash) {}

std::u16string Passwords::PasswordHash(std::u16string_view text) const {
  return formpost::PasswordHash(text, hash_);
}

std::u16string Passwords::SaltedHash(std::u16string_view password) const {
  std::u16string salted(password);
  salted += hashSuffix_;
  std::u16string hash = PasswordHash(salted);
  Wipe(salted);
  return hash;
}

std::u16string Passwords::convertnewpassword(std::u16string_view password) const {
  return e2_.EncryptE2(password);
}

std::u16string Passwords::PlainText(std::u16string_view text) const {
  std::optional<std::u16string> plain;
  if (text.size() >= kShortestE2Text && text.starts_with(u"e2")) {
    plain = e2_.DecryptE2(text);
  } else {
    plain = legacy_.DecryptLegacy(text);
  }
  return plain ? std::move(*plain) : std::u16string(text);
}

namespace {

// A hash form: decimal digits only.
bool IsHashText(std::u16string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

bool Passwords::ComparePasswords(std::u16string_view a, std::u16string_view b) const {
  // A hash text is matched only by the same hash text, as it stands. A hash cannot be decrypted:
  // through the legacy decoding its digits would stand for some password, and a visitor who
  // typed that password (its e2 form) would be let in; and the legacy decoding drops bits, so
  // "178028" would equal "178029".
  if (IsHashText(a) || IsHashText(b)) return a == b;
  std::u16string plainA = PlainText(a);
  std::u16string plainB = PlainText(b);
  const bool equal = plainA == plainB;
  Wipe(plainA);
  Wipe(plainB);
  return equal;
}

bool Passwords::checkuseridpassword(std::u16string_view userId, std::u16string_view passwordText,
                                    std::u16string_view directory) const {
  const PasswordFileRead file = ReadPasswordFile(directory);
  switch (file.status) {
    case PasswordFileRead::Status::kMissing:
      return !MissingPasswordFileRefuses();
    case PasswordFileRead::Status::kUnusable:
      return false;
    case PasswordFileRead::Status::kRead:
      break;
  }
  const std::vector<std::u16string> stored = StoredTextsOf(file.bytes, userId);
  for (const std::u16string& text : stored) {
    if (text == passwordText) return true;
  }
  for (const std::u16string& text : stored) {
    if (ComparePasswords(text, passwordText)) return true;
  }
  return false;
}

std::optional<PasswordForm> Passwords::VerifyUser(std::u16string_view userId,
                                                  std::u16string_view password,
                                                  std::u16string_view directory) const {
  PasswordForm form{1, SaltedHash(password)};
  if (checkuseridpassword(userId, form.text, directory)) return form;
  form = {2, PasswordHash(password)};
  if (checkuseridpassword(userId, form.text, directory)) return form;
  form = {3, convertnewpassword(password)};
  if (checkuseridpassword(userId, form.text, directory)) return form;
  return std::nullopt;
}

}  // namespace formpost

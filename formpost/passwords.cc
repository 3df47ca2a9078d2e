#include "formpost/passwords.h"

#include <algorithm>

#include "formpost/password_file.h"
#include "formpost/wiped_bytes.h"

namespace formpost {
namespace {

constexpr std::size_t kShortestE2Text = 24;

}  // namespace

StoredKind KindOfStoredText(std::u16string_view text) {
  if (!text.empty() &&
      std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
    return StoredKind::kHash;
  if (text.size() >= kShortestE2Text && text.starts_with(u"e2")) return StoredKind::kE2;
  return StoredKind::kLegacy;
}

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
  if (KindOfStoredText(text) == StoredKind::kE2) {
    plain = e2_.DecryptE2(text);
  } else {
    plain = legacy_.DecryptLegacy(text);
  }
  return plain ? std::move(*plain) : std::u16string(text);
}

bool Passwords::ComparePasswords(std::u16string_view a, std::u16string_view b) const {
  // A hash text is matched only by the same hash text, as it stands. A hash cannot be decrypted:
  // through the legacy decoding its digits would stand for some password, and a visitor who
  // typed that password (its e2 form) would be let in; and the legacy decoding drops bits, so
  // "178028" would equal "178029".
  if (KindOfStoredText(a) == StoredKind::kHash || KindOfStoredText(b) == StoredKind::kHash)
    return a == b;
  std::u16string plainA = PlainText(a);
  std::u16string plainB = PlainText(b);
  const bool equal = plainA == plainB;
  Wipe(plainA);
  Wipe(plainB);
  return equal;
}

namespace {

// The user's stored texts, or the answer of a password file that gives none to look at: a
// missing file answers by the rule, a file that is there but unusable refuses.
struct StoredTexts {
  std::optional<bool> answer;
  std::vector<std::u16string> texts;
};

StoredTexts StoredTextsOfUser(std::u16string_view userId, std::u16string_view directory,
                              MissingPasswordFile rule) {
  const PasswordFileRead file = ReadPasswordFile(directory);
  switch (file.status) {
    case PasswordFileRead::Status::kMissing:
      return {rule == MissingPasswordFile::kAccepts, {}};
    case PasswordFileRead::Status::kUnusable:
      return {false, {}};
    case PasswordFileRead::Status::kRead:
      break;
  }
  return {std::nullopt, StoredTextsOf(file.bytes, userId)};
}

}  // namespace

bool Passwords::MatchesStoredText(const std::vector<std::u16string>& stored,
                                  std::u16string_view passwordText) const {
  for (const std::u16string& text : stored) {
    if (text == passwordText) return true;
  }
  for (const std::u16string& text : stored) {
    if (ComparePasswords(text, passwordText)) return true;
  }
  return false;
}

bool Passwords::checkuseridpassword(std::u16string_view userId, std::u16string_view passwordText,
                                    std::u16string_view directory, MissingPasswordFile rule) const {
  const StoredTexts stored = StoredTextsOfUser(userId, directory, rule);
  if (stored.answer) return *stored.answer;
  return MatchesStoredText(stored.texts, passwordText);
}

std::optional<PasswordForm> Passwords::VerifyUser(std::u16string_view userId,
                                                  std::u16string_view password,
                                                  std::u16string_view directory,
                                                  MissingPasswordFile rule) const {
  const StoredTexts stored = StoredTextsOfUser(userId, directory, rule);
  PasswordForm form{PasswordFormKind::kSaltedHash, SaltedHash(password)};
  if (stored.answer) return *stored.answer ? std::optional(form) : std::nullopt;
  if (MatchesStoredText(stored.texts, form.text)) return form;
  form = {PasswordFormKind::kPlainHash, PasswordHash(password)};
  if (MatchesStoredText(stored.texts, form.text)) return form;
  // A hash text is matched only by the same digits, never by an e2 text: when the user has no
  // other stored text (or none at all), the third form cannot match, and the cipher is not
  // keyed nor the random source read for it.
  const bool onlyHashTexts = std::all_of(
      stored.texts.begin(), stored.texts.end(),
      [](const std::u16string& text) { return KindOfStoredText(text) == StoredKind::kHash; });
  if (onlyHashTexts) return std::nullopt;
  form = {PasswordFormKind::kNewE2, convertnewpassword(password)};
  if (MatchesStoredText(stored.texts, form.text)) return form;
  return std::nullopt;
}

}  // namespace formpost

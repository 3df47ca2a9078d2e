/*
 * Decrypts legacy password texts by undoing the 6-bit form, applying the derived key and reading
 * the UTF-16LE result from a wiped buffer.
 */
#include "formpost/legacy_cipher.h"

#include <utility>

#include "formpost/six_bit.h"
#include "formpost/utf16le.h"
#include "formpost/wiped_bytes.h"

namespace formpost {

LegacyCipher::LegacyCipher(std::string passphrase) : passphrase_(std::move(passphrase)) {}

const platform::LegacyKey* LegacyCipher::Key() const {
  // The flag is set whatever Derive returns, so a failed derivation is remembered and not tried
  // again.
  if (!derived_) {
    key_ = platform::LegacyKey::Derive(passphrase_);
    derived_ = true;
  }
  return key_ ? &*key_ : nullptr;
}

std::optional<std::u16string> LegacyCipher::DecryptLegacy(std::u16string_view text) const {
  const std::string cipherBytes = Decode6Bit(text);
  // Answered before the key is asked for, so an empty text succeeds even when no key can be
  // derived.
  if (cipherBytes.empty()) return std::u16string();
  const platform::LegacyKey* key = Key();
  if (key == nullptr) return std::nullopt;
  std::optional<std::string> decrypted = key->Apply(cipherBytes);
  if (!decrypted) return std::nullopt;
  const WipedBytes plain(std::move(*decrypted));
  return ReadUtf16Le(plain.view());
}

}  // namespace formpost

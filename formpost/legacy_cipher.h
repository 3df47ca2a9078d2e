// The legacy password text: RC4 ciphertext of the password's UTF-16LE code units, written as
// its 6-bit text without a prefix. Only ever decrypted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace formpost {

class LegacyCipher {
 public:
  // The key is derived from the passphrase's bytes on first use (nothing outside can tell the
  // difference from deriving it at start-up).
  explicit LegacyCipher(std::string passphrase);

  // The password that a legacy text stands for, read up to the first code unit 0000; the empty
  // text for an empty text. Empty optional when the key could not be derived or applied.
  std::optional<std::u16string> DecryptLegacy(std::u16string_view text) const;

 private:
  const platform::LegacyKey* Key() const;

  std::string passphrase_;
  mutable bool derived_ = false;
  mutable std::optional<platform::LegacyKey> key_;
};

}  // namespace formpost

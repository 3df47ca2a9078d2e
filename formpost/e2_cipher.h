// The e2 password text: a password encrypted with the block cipher (little-endian words,
// electronic code book) and written as "e2" followed by its 6-bit text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formpost/blowfish.h"
#include "formpost/filler.h"

namespace formpost {

class E2Cipher {
 public:
  // The cipher keyed with the first 8 bytes of `keyText` (at least 8 bytes long). The key
  // schedule runs on first use: a request that compares no password never pays for it, and
  // nothing outside can tell the difference from running it here. Because of that first use,
  // one cipher is not shared between threads.
  E2Cipher(const CipherTables& initial, std::string_view keyText);

  // A new e2 text of the text: the marker FF FE, the UTF-16LE code units, 00 00, then non-zero
  // filler from the generator up to a multiple of 8 bytes (at least 16).
  std::u16string EncryptE2(std::u16string_view text, FillerGenerator& filler) const;
  // The same with a generator of its own: two calls give different texts.
  std::u16string EncryptE2(std::u16string_view text) const;

  // A new e2 text of the password that an e2 text stands for, with fresh filler from the
  // generator; the password is held only while it is encrypted again.
  std::u16string ReencryptE2(std::u16string_view e2Text, FillerGenerator& filler) const;

  // The text that an e2 text stands for; empty optional when the text does not begin with "e2".
  // Nothing is verified: a damaged text decrypts to some other text.
  std::optional<std::u16string> DecryptE2(std::u16string_view text) const;

  const Blowfish& blowfish() const;

 private:
  CipherTables initial_;
  std::string key_;
  mutable std::optional<Blowfish> blowfish_;
};

}  // namespace formpost

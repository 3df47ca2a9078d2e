// The legacy key against CryptoAPI itself: a password encrypted the way the older modelling
// tool did it (CryptEncrypt under the key derived from the MD5 hash of the passphrase) must give
// the bytes the POSIX derivation is pinned to, and LegacyKey must turn them back.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/win32/windows_api.h"

namespace {

// "secret1" as UTF-16LE code units.
const std::string kPlain("s\0e\0c\0r\0e\0t\0001\0", 14);
const std::string kCipher("\x98\x48\xaa\xe6\xba\xf1\x4c\xec\xf8\xd8\xc0\xd4\x6a\x25", 14);

// CryptEncrypt with the key the base provider derives for RC4 from MD5(passphrase), flags 0.
std::string EncryptWithCryptoApi(std::string_view passphrase, std::string bytes) {
  HCRYPTPROV provider = 0;
  HCRYPTHASH hash = 0;
  HCRYPTKEY key = 0;
  std::string result;
  if (::CryptAcquireContextW(&provider, nullptr, MS_DEF_PROV_W, PROV_RSA_FULL,
                             CRYPT_VERIFYCONTEXT)) {
    if (::CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
      const auto* data = reinterpret_cast<const BYTE*>(passphrase.data());
      auto length = static_cast<DWORD>(bytes.size());
      if (::CryptHashData(hash, data, static_cast<DWORD>(passphrase.size()), 0) &&
          ::CryptDeriveKey(provider, CALG_RC4, hash, 0, &key) &&
          ::CryptEncrypt(key, 0, TRUE, 0, reinterpret_cast<BYTE*>(bytes.data()), &length, length)) {
        bytes.resize(length);
        result = bytes;
      }
      if (key != 0) ::CryptDestroyKey(key);
      ::CryptDestroyHash(hash);
    }
    ::CryptReleaseContext(provider, 0);
  }
  return result;
}

TEST(LegacyKeyCryptoApi, EncryptionGivesTheBytesOfThePosixDerivation) {
  EXPECT_EQ(EncryptWithCryptoApi("Brennicor", kPlain), kCipher);
}

TEST(LegacyKeyCryptoApi, DecryptsWhatCryptEncryptMadeAlwaysFromTheInitialState) {
  const auto key = platform::LegacyKey::Derive("Brennicor");
  ASSERT_TRUE(key);
  const std::string other = EncryptWithCryptoApi("Brennicor", std::string("x\0y\0", 4));
  ASSERT_FALSE(other.empty());
  EXPECT_EQ(key->Apply(kCipher), kPlain);
  EXPECT_EQ(key->Apply(other), std::string("x\0y\0", 4));
  EXPECT_EQ(key->Apply(kCipher), kPlain);  // the call before left nothing behind
  EXPECT_EQ(key->Apply(""), "");
}

TEST(LegacyKeyCryptoApi, AnotherPassphraseGivesAnotherKey) {
  const auto key = platform::LegacyKey::Derive("Brennicor2");
  ASSERT_TRUE(key);
  EXPECT_NE(key->Apply(kCipher), kPlain);
  EXPECT_EQ(key->Apply(EncryptWithCryptoApi("Brennicor2", kPlain)), kPlain);
}

}  // namespace

// The legacy password key through CryptoAPI: the base cryptographic provider, an MD5 hash of
// the passphrase and the RC4 key that CryptDeriveKey makes of it with no flags.

#include <climits>

#include "platform/platform.h"
#include "platform/win32/windows_api.h"

namespace platform {
namespace {

// The key container the legacy passwords were made with.
constexpr const wchar_t* kContainer = L"Brennicor";

// A CryptoAPI object released with `Release(handle)`; 0 holds nothing.
template <class Value, BOOL(WINAPI* Release)(Value)>
class CryptoHandle {
 public:
  CryptoHandle() = default;
  ~CryptoHandle() {
    if (value_ != 0) Release(value_);
  }
  CryptoHandle(const CryptoHandle&) = delete;
  CryptoHandle& operator=(const CryptoHandle&) = delete;

  Value get() const { return value_; }
  Value* receive() { return &value_; }  // for the call that makes it; must hold nothing yet
  explicit operator bool() const { return value_ != 0; }

 private:
  Value value_ = 0;
};

BOOL WINAPI ReleaseContext(HCRYPTPROV provider) { return ::CryptReleaseContext(provider, 0); }
using ProviderHandle = CryptoHandle<HCRYPTPROV, ReleaseContext>;
using HashHandle = CryptoHandle<HCRYPTHASH, ::CryptDestroyHash>;
using KeyHandle = CryptoHandle<HCRYPTKEY, ::CryptDestroyKey>;

// Creates the container, opens it when it exists already, or opens it in the machine's store
// when the user has no key store.
bool AcquireProvider(ProviderHandle& provider) {
  if (::CryptAcquireContextW(provider.receive(), kContainer, MS_DEF_PROV_W, PROV_RSA_FULL,
                             CRYPT_NEWKEYSET))
    return true;
  const DWORD error = ::GetLastError();
  DWORD retryFlags = 0;
  if (error == static_cast<DWORD>(NTE_EXISTS)) {
    retryFlags = 0;
  } else if (error == static_cast<DWORD>(NTE_BAD_KEYSET)) {
    retryFlags = CRYPT_MACHINE_KEYSET;
  } else {
    return false;
  }
  return ::CryptAcquireContextW(provider.receive(), kContainer, MS_DEF_PROV_W, PROV_RSA_FULL,
                                retryFlags) != 0;
}

}  // namespace

struct LegacyKey::State {
  ProviderHandle provider;  // declared first: released after the key
  KeyHandle key;
};

LegacyKey::LegacyKey(std::unique_ptr<State> state) : state_(std::move(state)) {}
LegacyKey::LegacyKey(LegacyKey&&) noexcept = default;
LegacyKey& LegacyKey::operator=(LegacyKey&&) noexcept = default;
LegacyKey::~LegacyKey() = default;

std::optional<LegacyKey> LegacyKey::Derive(std::string_view passphrase) {
  if (passphrase.size() > ULONG_MAX) return std::nullopt;
  auto state = std::make_unique<State>();
  if (!AcquireProvider(state->provider)) return std::nullopt;
  {
    HashHandle hash;
    if (!::CryptCreateHash(state->provider.get(), CALG_MD5, 0, 0, hash.receive()))
      return std::nullopt;
    const auto* data = reinterpret_cast<const BYTE*>(passphrase.data());
    if (!::CryptHashData(hash.get(), data, static_cast<DWORD>(passphrase.size()), 0) ||
        !::CryptDeriveKey(state->provider.get(), CALG_RC4, hash.get(), 0, state->key.receive()))
      return std::nullopt;
  }
  return LegacyKey(std::move(state));
}

std::optional<std::string> LegacyKey::Apply(std::string_view bytes) const {
  if (!state_ || !state_->key) return std::nullopt;
  if (bytes.size() > ULONG_MAX) return std::nullopt;
  std::string out(bytes);
  if (out.empty()) return out;
  // A fresh copy of the key for every call, so nothing depends on what was decrypted before.
  KeyHandle running;
  if (!::CryptDuplicateKey(state_->key.get(), nullptr, 0, running.receive())) return std::nullopt;
  auto length = static_cast<DWORD>(out.size());
  if (!::CryptDecrypt(running.get(), 0, TRUE, 0, reinterpret_cast<BYTE*>(out.data()), &length))
    return std::nullopt;
  out.resize(length);
  return out;
}

}  // namespace platform

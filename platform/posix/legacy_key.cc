// The legacy password key: what the base cryptographic provider derives for RC4 from the MD5
// hash of a passphrase with no flags is a 40-bit key with an 11-byte zero salt, that is RC4
// keyed with the hash's first 5 bytes followed by 11 zero bytes.
#include <nettle/arcfour.h>
#include <nettle/md5.h>

#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace platform {

struct LegacyKey::State {
  arcfour_ctx initial;  // the key schedule before any byte was processed
};

LegacyKey::LegacyKey(std::unique_ptr<State> state) : state_(std::move(state)) {}
LegacyKey::LegacyKey(LegacyKey&&) noexcept = default;
LegacyKey& LegacyKey::operator=(LegacyKey&&) noexcept = default;
LegacyKey::~LegacyKey() = default;

std::optional<LegacyKey> LegacyKey::Derive(std::string_view passphrase) {
  md5_ctx hash;
  md5_init(&hash);
  md5_update(&hash, passphrase.size(), reinterpret_cast<const std::uint8_t*>(passphrase.data()));
  std::array<std::uint8_t, MD5_DIGEST_SIZE> digest{};
  md5_digest(&hash, digest.size(), digest.data());

  constexpr std::size_t kKeyBytes = 5;   // 40-bit key
  std::array<std::uint8_t, 16> key{};    // followed by the 11-byte zero salt
  for (std::size_t i = 0; i < kKeyBytes; ++i) key[i] = digest[i];

  auto state = std::make_unique<State>();
  arcfour_set_key(&state->initial, key.size(), key.data());
  return LegacyKey(std::move(state));
}

std::optional<std::string> LegacyKey::Apply(std::string_view bytes) const {
  if (!state_) return std::nullopt;
  arcfour_ctx running = state_->initial;
  std::string out(bytes);
  arcfour_crypt(&running, out.size(), reinterpret_cast<std::uint8_t*>(out.data()),
                reinterpret_cast<const std::uint8_t*>(bytes.data()));
  return out;
}

}  // namespace platform

/*
 * The constructor runs the key schedule, and both directions then only read the finished tables.
 * During the schedule EncryptBlock already works on partly replaced tables, so the order of
 * replacement shapes the result. Decryption is the same network with the P-array taken from its
 * other end.
 */
#include "formpost/blowfish.h"

#include <utility>

namespace formpost {

Blowfish::Blowfish(const CipherTables& initial, std::string_view key) : state_(initial) {
  std::size_t next = 0;
  for (auto& entry : state_.p) {
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
      word = (word << 8) | static_cast<unsigned char>(key[next]);
      // The cycle runs on across words: a 3-byte key gives bytes 0, 1, 2, 0, then 1, 2, 0, 1.
      next = (next + 1) % key.size();
    }
    entry ^= word;
  }
  Block block;
  for (std::size_t i = 0; i < kPArrayWords; i += 2) {
    block = EncryptBlock(block);
    state_.p[i] = block.left;
    state_.p[i + 1] = block.right;
  }
  for (auto& box : state_.s) {
    for (std::size_t i = 0; i < kSBoxWords; i += 2) {
      block = EncryptBlock(block);
      box[i] = block.left;
      box[i + 1] = block.right;
    }
  }
}

std::uint32_t Blowfish::F(std::uint32_t x) const {
  const auto& s = state_.s;
  return ((s[0][x >> 24] + s[1][(x >> 16) & 0xFF]) ^ s[2][(x >> 8) & 0xFF]) + s[3][x & 0xFF];
}

Block Blowfish::EncryptBlock(Block block) const {
  std::uint32_t left = block.left;
  std::uint32_t right = block.right;
  for (std::size_t i = 0; i < 16; ++i) {
    left ^= state_.p[i];
    right ^= F(left);
    std::swap(left, right);
  }
  // Undoes the last round's swap before the two remaining P-words are mixed in.
  std::swap(left, right);
  right ^= state_.p[16];
  left ^= state_.p[17];
  return {left, right};
}

Block Blowfish::DecryptBlock(Block block) const {
  std::uint32_t left = block.left;
  std::uint32_t right = block.right;
  for (std::size_t i = 17; i > 1; --i) {
    left ^= state_.p[i];
    right ^= F(left);
    std::swap(left, right);
  }
  std::swap(left, right);
  right ^= state_.p[1];
  left ^= state_.p[0];
  return {left, right};
}

}  // namespace formpost

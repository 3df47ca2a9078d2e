// The 64-bit block cipher of the password texts: 16 rounds over an 18-word P-array and four
// S-boxes of 256 words, keyed by the standard key schedule from any initial tables.
#pragma once

#include <cstdint>
#include <string_view>

#include "formpost/cipher_tables.h"

namespace formpost {

// One block as two 32-bit words. How the words are read from bytes (little-endian for e2 texts,
// big-endian in the published test data) is the caller's business.
struct Block {
  std::uint32_t left = 0;
  std::uint32_t right = 0;
  friend bool operator==(const Block&, const Block&) = default;
};

class Blowfish {
 public:
  // Starts from the initial tables and mixes in the key bytes, used in a cycle (a key of 8
  // bytes is taken nine times over for the P-array). `key` must not be empty.
  Blowfish(const CipherTables& initial, std::string_view key);

  Block EncryptBlock(Block block) const;
  Block DecryptBlock(Block block) const;

 private:
  std::uint32_t F(std::uint32_t x) const;

  CipherTables state_;
};

}  // namespace formpost

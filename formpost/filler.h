// The filler bytes that pad an e2 plaintext: pseudo-random, never zero.
#pragma once

#include <cstdint>
#include <optional>
#include <random>

namespace formpost {

// A source of filler bytes. Each generator is its own sequence: a request makes one, so nothing
// of it outlives the request.
class FillerGenerator {
 public:
  // Seeded from the platform's cryptographic random source when the first byte is asked for, so
  // a post that encrypts nothing never reads it.
  FillerGenerator();
  // A fixed sequence: two generators of one seed give the same bytes.
  explicit FillerGenerator(std::uint32_t seed);

  // The next filler byte; never zero.
  std::uint8_t NextByte();

 private:
  std::optional<std::mt19937> generator_;
};

}  // namespace formpost

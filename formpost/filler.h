// The filler bytes that pad an e2 plaintext: pseudo-random, never zero.
#pragma once

#include <cstdint>

namespace formpost {

// The next filler byte of the process's generator, seeded once from the platform's
// cryptographic random source on first use.
std::uint8_t NextFillerByte();

}  // namespace formpost

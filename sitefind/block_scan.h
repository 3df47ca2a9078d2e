// The vector part of the text search: finds, block by block, the places where two bytes of the
// needle (its probes) both fit. The widest scan the processor runs is chosen once, at the first
// search.
//
// This header is shared with a file built for a wider instruction set, so it holds plain types
// only: nothing here may be an inline function the rest of the program could end up calling.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sitefind::block_scan {

// One byte of the needle as the scan tests it: a text byte b folds to the needle's byte at
// `offset` exactly when (b | mask) == value.
struct Probe {
  std::size_t offset = 0;
  unsigned char mask = 0;
  unsigned char value = 0;
};

// A block of starts in which the probes fit: bit i of `candidates` stands for the start
// `at` + i. `candidates` is 0 when no whole block from the first `at` on holds one; `at` is
// then where the scan stopped (the first start that begins no whole block).
struct Block {
  std::size_t at;
  std::uint64_t candidates;
};

// Looks at the blocks from `at` on, `width` starts each, while a whole block lies below
// `starts`; every start leaves room for both probes.
using NextBlockFunction = Block (*)(const char* data, std::size_t at, std::size_t starts,
                                    const Probe& rare, const Probe& other);

struct Scanner {
  const char* name;
  std::size_t width;  // starts per block, at most 64
  NextBlockFunction next;
};

// The scans this build holds that the processor runs, widest first (none without vector
// instructions).
struct Scanners {
  const Scanner* list;
  std::size_t count;
};
Scanners AvailableScanners();

// The widest of them, or nullptr.
const Scanner* FastestScanner();

// Each scan by itself, for the list above.
Block NextBlockSse2(const char* data, std::size_t at, std::size_t starts, const Probe& rare,
                    const Probe& other);
Block NextBlockAvx2(const char* data, std::size_t at, std::size_t starts, const Probe& rare,
                    const Probe& other);

}  // namespace sitefind::block_scan

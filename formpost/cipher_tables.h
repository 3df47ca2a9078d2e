// The initial tables of the password cipher: the P-array and the four S-boxes that the key
// schedule starts from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace formpost {

inline constexpr std::size_t kPArrayWords = 18;
inline constexpr std::size_t kSBoxWords = 256;
inline constexpr std::size_t kSBoxCount = 4;
inline constexpr std::size_t kTableWords = kPArrayWords + kSBoxCount * kSBoxWords;  // 1042

struct CipherTables {
  std::array<std::uint32_t, kPArrayWords> p{};
  std::array<std::array<std::uint32_t, kSBoxWords>, kSBoxCount> s{};
  friend bool operator==(const CipherTables&, const CipherTables&) = default;
};

// The tables from 1042 words in their file order: the P-array, then S-box 1 to S-box 4.
CipherTables TablesFromWords(std::span<const std::uint32_t, kTableWords> words);

// The published Blowfish tables (the hexadecimal digits of the fraction of pi).
const CipherTables& PublishedTables();

// Reads the text of a tables file: exactly 1042 hexadecimal 32-bit words (an optional "0x" in
// front of each), separated by white space or commas; '#' starts a comment that runs to the end
// of the line. Empty optional for any other content.
std::optional<CipherTables> ParseTablesText(std::string_view text);

}  // namespace formpost

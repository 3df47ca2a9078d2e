/*
 * Turns the text of a tables file into the P-array and S-boxes. ParseTablesText cuts the text into
 * words and gathers their values in a vector, and TablesFromWords deals them out in file order
 * once the count is exactly kTableWords. One bad word or a wrong count rejects the whole text, so
 * partly filled tables are never returned.
 */
#include "formpost/cipher_tables.h"

#include <vector>

namespace formpost {
namespace {

bool IsWordSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == ',';
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One word of hexadecimal digits with an optional "0x"; empty optional when it is not one or
// does not fit in 32 bits.
std::optional<std::uint32_t> ParseHexWord(std::string_view token) {
  // A bare "0x" is too short to lose its prefix, so it fails below at the 'x' instead of passing
  // as a number without digits.
  if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    token.remove_prefix(2);
  }
  // Leading zeros count too: nine digits are refused even when the value would fit.
  if (token.empty() || token.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : token) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return value;
}

}  // namespace

CipherTables TablesFromWords(std::span<const std::uint32_t, kTableWords> words) {
  CipherTables tables;
  std::size_t next = 0;
  for (auto& word : tables.p) word = words[next++];
  for (auto& box : tables.s) {
    for (auto& word : box) word = words[next++];
  }
  return tables;
}

std::optional<CipherTables> ParseTablesText(std::string_view text) {
  std::vector<std::uint32_t> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '#') {
      const std::size_t lineEnd = text.find('\n', at);
      // Stops on the line feed itself, which the next turn skips as a separator.
      at = lineEnd == std::string_view::npos ? text.size() : lineEnd;
    } else if (IsWordSeparator(c)) {
      ++at;
    } else {
      std::size_t end = at;
      while (end < text.size() && !IsWordSeparator(text[end]) && text[end] != '#') ++end;
      const std::optional<std::uint32_t> word = ParseHexWord(text.substr(at, end - at));
      // The count is checked before the word is added, so a 1043rd word ends the reading at once.
      if (!word || words.size() == kTableWords) return std::nullopt;
      words.push_back(*word);
      at = end;
    }
  }
  if (words.size() != kTableWords) return std::nullopt;
  return TablesFromWords(std::span<const std::uint32_t, kTableWords>(words.data(), kTableWords));
}

}  // namespace formpost

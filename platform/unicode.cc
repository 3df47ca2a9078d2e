#include "platform/unicode.h"

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// What a byte sequence that is not UTF-8 becomes.
enum class BadBytes {
  kReplace,  // one U+FFFD for each maximal ill-formed subsequence
  kEscape,   // each byte b becomes U+DC00 + b (U+DC80..U+DCFF), so it can be encoded back
};

// The code unit that stands for a byte (0x80..0xFF) that is not UTF-8.
constexpr char16_t kEscapeBase = 0xDC00;
bool IsEscapedByte(std::uint32_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

// Texts are mostly ASCII: runs of it are taken eight code units at a time.
constexpr std::size_t kRun = 8;

bool RunIsAscii(const char* at) {
  std::uint64_t bytes;
  std::memcpy(&bytes, at, sizeof bytes);
  return (bytes & 0x8080808080808080u) == 0;
}

bool RunIsAscii(const char16_t* at) {
  std::uint64_t first, second;
  std::memcpy(&first, at, sizeof first);
  std::memcpy(&second, at + 4, sizeof second);
  return ((first | second) & 0xFF80FF80FF80FF80u) == 0;
}

std::u16string Decode(std::string_view bytes, BadBytes bad) {
  // A byte gives at most one code unit (a four-byte sequence gives two), so the text is sized
  // once and cut to its length at the end.
  std::u16string out(bytes.size(), u'\0');
  std::size_t used = 0;
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  const auto put = [&](std::uint32_t unit) { out[used++] = static_cast<char16_t>(unit); };
  while (i < n) {
    while (i + kRun <= n && RunIsAscii(bytes.data() + i)) {
      for (std::size_t k = 0; k < kRun; ++k) {
        out[used + k] = static_cast<unsigned char>(bytes[i + k]);
      }
      used += kRun;
      i += kRun;
    }
    if (i >= n) break;
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      put(lead);
      ++i;
      continue;
    }
    // Length of the sequence and the range its second byte must fall in, so that overlong
    // forms, surrogates and values above U+10FFFF are refused at the earliest byte.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    std::uint32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0Fu;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07u;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      put(bad == BadBytes::kReplace ? kReplacement : (kEscapeBase | lead));
      ++i;
      continue;
    }
    std::size_t taken = 1;
    bool complete = true;
    for (; taken < length; ++taken) {
      if (i + taken >= n) {
        complete = false;
        break;
      }
      const auto byte = static_cast<unsigned char>(bytes[i + taken]);
      const bool inRange = taken == 1 ? (byte >= low && byte <= high) : IsContinuation(byte);
      if (!inRange) {
        complete = false;
        break;
      }
      cp = (cp << 6) | (byte & 0x3Fu);
    }
    if (complete && cp >= 0x10000) {
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else if (complete) {
      put(cp);
    } else if (bad == BadBytes::kReplace) {
      put(kReplacement);
    } else {
      for (std::size_t k = 0; k < taken; ++k) {
        put(kEscapeBase | static_cast<unsigned char>(bytes[i + k]));
      }
    }
    i += taken;
  }
  out.resize(used);
  return out;
}

std::string Encode(std::u16string_view text, BadBytes bad) {
  // Sized for ASCII, a byte per code unit; the first code unit beyond it makes room for the
  // rest at three bytes each (a pair takes four for its two), and the text is cut to its length
  // at the end.
  std::string out(text.size(), '\0');
  std::size_t used = 0;
  const std::size_t n = text.size();
  const auto put = [&](std::uint32_t byte) { out[used++] = static_cast<char>(byte); };
  std::size_t i = 0;
  while (i < n) {
    while (i + kRun <= n && RunIsAscii(text.data() + i)) {
      for (std::size_t k = 0; k < kRun; ++k) out[used + k] = static_cast<char>(text[i + k]);
      used += kRun;
      i += kRun;
    }
    if (i >= n) break;
    std::uint32_t cp = text[i];
    if (cp < 0x80) {
      put(cp);
      ++i;
      continue;
    }
    if (out.size() < used + 3 * (n - i)) out.resize(used + 3 * (n - i));
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00);
      ++i;
    } else if (bad == BadBytes::kEscape && IsEscapedByte(cp)) {
      put(cp - kEscapeBase);
      ++i;
      continue;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    ++i;
    if (cp < 0x800) {
      put(0xC0 | (cp >> 6));
      put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      put(0xE0 | (cp >> 12));
      put(0x80 | ((cp >> 6) & 0x3F));
      put(0x80 | (cp & 0x3F));
    } else {
      put(0xF0 | (cp >> 18));
      put(0x80 | ((cp >> 12) & 0x3F));
      put(0x80 | ((cp >> 6) & 0x3F));
      put(0x80 | (cp & 0x3F));
    }
  }
  out.resize(used);
  return out;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view bytes) { return Decode(bytes, BadBytes::kReplace); }
std::string Utf16ToUtf8(std::u16string_view text) { return Encode(text, BadBytes::kReplace); }

std::u16string Utf8ToUtf16Lossless(std::string_view bytes) {
  return Decode(bytes, BadBytes::kEscape);
}
std::string Utf16ToUtf8Lossless(std::u16string_view text) {
  return Encode(text, BadBytes::kEscape);
}

std::u16string Widen(std::string_view ascii) {
  std::u16string out;
  out.reserve(ascii.size());
  for (char c : ascii) out.push_back(static_cast<unsigned char>(c));
  return out;
}

}  // namespace platform

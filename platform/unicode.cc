#include "platform/unicode.h"

#include <cstdint>

namespace platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

void AppendCodePoint(std::u16string& out, std::uint32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// What a byte sequence that is not UTF-8 becomes.
enum class BadBytes {
  kReplace,  // one U+FFFD for each maximal ill-formed subsequence
  kEscape,   // each byte b becomes U+DC00 + b (U+DC80..U+DCFF), so it can be encoded back
};

// The code unit that stands for a byte (0x80..0xFF) that is not UTF-8.
constexpr char16_t kEscapeBase = 0xDC00;
bool IsEscapedByte(std::uint32_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

std::u16string Decode(std::string_view bytes, BadBytes bad) {
  std::u16string out;
  out.reserve(bytes.size());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out.push_back(lead);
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
      out.push_back(bad == BadBytes::kReplace ? kReplacement
                                              : static_cast<char16_t>(kEscapeBase | lead));
      ++i;
      continue;
    }
    std::size_t used = 1;
    bool complete = true;
    for (; used < length; ++used) {
      if (i + used >= n) {
        complete = false;
        break;
      }
      const auto byte = static_cast<unsigned char>(bytes[i + used]);
      const bool inRange = used == 1 ? (byte >= low && byte <= high) : IsContinuation(byte);
      if (!inRange) {
        complete = false;
        break;
      }
      cp = (cp << 6) | (byte & 0x3Fu);
    }
    if (complete) {
      AppendCodePoint(out, cp);
    } else if (bad == BadBytes::kReplace) {
      out.push_back(kReplacement);
    } else {
      for (std::size_t k = 0; k < used; ++k) {
        out.push_back(
            static_cast<char16_t>(kEscapeBase | static_cast<unsigned char>(bytes[i + k])));
      }
    }
    i += used;
  }
  return out;
}

std::string Encode(std::u16string_view text, BadBytes bad) {
  std::string out;
  out.reserve(text.size() * 3);
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00);
      ++i;
    } else if (bad == BadBytes::kEscape && IsEscapedByte(cp)) {
      out.push_back(static_cast<char>(cp - kEscapeBase));
      continue;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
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

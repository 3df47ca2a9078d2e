/*
 * Makes request text fit to stand inside HTML or a script string. HtmlEscape and ScriptEscape sort
 * each UTF-16 unit with Classify, then copy ASCII letters and digits, drop most controls and write
 * the rest as fixed-width hexadecimal. The HtmlAttributeEscape overloads share a template that
 * replaces five markup characters and leaves the rest alone. No state passes from one unit to the
 * next.
 */
#include "toolkit/escape.h"

namespace toolkit {
namespace {

// How one code unit of request text is echoed.
enum class UnitClass { kDropped, kCopied, kShort, kLong };

UnitClass Classify(char16_t c) {
  // Tab through carriage return (0x09 to 0x0D) get past this test and become kShort, so line
  // breaks survive in escaped form.
  if ((c < 0x20 && (c < 0x09 || c > 0x0D)) || c == 0x7F) return UnitClass::kDropped;
  if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) {
    return UnitClass::kCopied;
  }
  return c < 0x100 ? UnitClass::kShort : UnitClass::kLong;
}

void AppendHex(std::u16string& out, char16_t c, int digits) {
  static constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";
  // The highest digit goes first: U+20AC with four digits is shifted by 12, 8, 4 and 0, giving
  // 20AC.
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out.push_back(kHexDigits[(c >> shift) & 0xF]);
  }
}

// Escapes every code unit that is neither copied nor dropped as
// shortOpen HH shortClose (below U+0100) or longOpen HHHH longClose.
std::u16string Escape(std::u16string_view text, std::u16string_view shortOpen,
                      std::u16string_view longOpen, std::u16string_view close) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    switch (Classify(c)) {
      case UnitClass::kDropped:
        break;
      case UnitClass::kCopied:
        out.push_back(c);
        break;
      case UnitClass::kShort:
        out.append(shortOpen);
        AppendHex(out, c, 2);
        out.append(close);
        break;
      case UnitClass::kLong:
        out.append(longOpen);
        AppendHex(out, c, 4);
        out.append(close);
        break;
    }
  }
  return out;
}

// The five characters that could open markup or leave a quoted attribute, as entities.
template <class Char>
std::basic_string<Char> EscapeMarkup(std::basic_string_view<Char> text) {
  std::basic_string<Char> out;
  out.reserve(text.size());
  const auto append = [&out](std::string_view entity) {
    for (char c : entity) out.push_back(static_cast<Char>(c));
  };
  // Only the input is scanned, so the '&' of an entity just written is not escaped again.
  for (Char c : text) {
    switch (c) {
      case Char('&'):
        append("&amp;");
        break;
      case Char('<'):
        append("&lt;");
        break;
      case Char('>'):
        append("&gt;");
        break;
      case Char('"'):
        append("&quot;");
        break;
      case Char('\''):
        append("&#39;");
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::u16string HtmlEscape(std::u16string_view text) { return Escape(text, u"&#x", u"&#x", u";"); }

// No closing mark is needed because the digit count is fixed: U+00E9 followed by '9' gives \xE99,
// read as \xE9 and then 9.
std::u16string ScriptEscape(std::u16string_view text) { return Escape(text, u"\\x", u"\\u", u""); }

std::string HtmlAttributeEscape(std::string_view text) { return EscapeMarkup(text); }

std::u16string HtmlAttributeEscape(std::u16string_view text) { return EscapeMarkup(text); }

}  // namespace toolkit

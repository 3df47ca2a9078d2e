/*
 * Filters message HTML down to a fixed list of formatting tags. KeepFormattingOnly copies the text
 * up to each '<' and asks a fresh TagReader whether an allowed tag starts there; the tag is then
 * copied unchanged, or only its '<' is escaped. The reader moves one position forward through the
 * tag and gives up at the first thing it does not expect, so whatever is not listed or not well
 * formed ends up as plain text.
 */
#include "formpost/message_markup.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "toolkit/link_address.h"
#include "toolkit/text.h"

namespace formpost {
namespace {

constexpr std::size_t kMostAttributes = 3;

struct AllowedTag {
  std::u16string_view name;
  std::array<std::u16string_view, kMostAttributes> attributes;  // empty names are unused places
};

// A tag with no attribute names is accepted only without attributes. A tag that needs more than
// three requires a larger kMostAttributes.
constexpr AllowedTag kAllowedTags[] = {
    {u"b", {}},
    {u"i", {}},
    {u"u", {}},
    {u"em", {}},
    {u"strong", {}},
    {u"br", {}},
    {u"p", {}},
    {u"hr", {}},
    {u"font", {u"size", u"color", u"face"}},
    {u"span", {u"class"}},
    {u"div", {u"class"}},
    {u"a", {u"href", u"target"}},
};

constexpr std::u16string_view kLinkSchemes[] = {u"http", u"https", u"mailto"};

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The white space that separates a tag's parts in HTML.
bool IsTagSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

const AllowedTag* FindTag(std::u16string_view name) {
  const auto* tag = std::find_if(std::begin(kAllowedTags), std::end(kAllowedTags),
                                 [name](const AllowedTag& allowed) {
                                   return toolkit::EqualIgnoringAsciiCase(name, allowed.name);
                                 });
  return tag == std::end(kAllowedTags) ? nullptr : tag;
}

// The place of the attribute among the tag's, or empty optional for one the tag may not have.
std::optional<std::size_t> AttributeIndex(const AllowedTag& tag, std::u16string_view name) {
  for (std::size_t i = 0; i < tag.attributes.size(); ++i) {
    // Unused places must be skipped: Letters() gives an empty name for input such as "<b =", which
    // would otherwise match one of them.
    if (!tag.attributes[i].empty() && toolkit::EqualIgnoringAsciiCase(name, tag.attributes[i])) {
      return i;
    }
  }
  return std::nullopt;
}

bool IsSafeValue(std::u16string_view value) {
  return std::none_of(value.begin(), value.end(),
                      [](char16_t c) { return c < 0x20 || c == 0x7F || c == u'<' || c == u'>'; });
}

// The backslash is refused because browsers read it as a slash in web addresses.
bool IsSafeHref(std::u16string_view address) {
  return address.find_first_of(u"&\\") == std::u16string_view::npos &&
         toolkit::IsSafeLinkAddress(address, kLinkSchemes);
}

// Reads a tag from the text that begins with '<'.
class TagReader {
 public:
  explicit TagReader(std::u16string_view text) : text_(text) {}

  // The length of the allowed tag at the start of the text, or 0 when there is none.
  std::size_t AllowedTagLength() {
    // Position 0 holds the '<' that the caller has already found.
    position_ = 1;
    const bool closing = Take(u'/');
    // The name ends at the first character that is not a letter, so "<b1>" is looked up as "b" and
    // then refused below, because neither white space nor an end follows.
    const AllowedTag* tag = FindTag(Letters());
    if (tag == nullptr) return 0;
    if (closing) {
      SkipSpace();
      return Take(u'>') ? position_ : 0;
    }
    std::array<bool, kMostAttributes> seen{};
    for (;;) {
      const bool spaced = SkipSpace();
      if (Take(u'>')) return position_;
      // The slash must stand directly before the '>': "<br />" passes, "<br / >" does not.
      if (Take(u'/')) return Take(u'>') ? position_ : 0;
      // Each attribute needs white space before it, so a second one that directly follows a
      // closing quote is refused.
      if (!spaced) return 0;
      const std::optional<std::size_t> index = AttributeIndex(*tag, Letters());
      if (!index || seen[*index]) return 0;
      seen[*index] = true;
      if (!Take(u'=') || !Take(u'"')) return 0;
      const std::size_t end = text_.find(u'"', position_);
      if (end == std::u16string_view::npos) return 0;
      const std::u16string_view value = text_.substr(position_, end - position_);
      position_ = end + 1;
      if (!IsSafeValue(value)) return 0;
      // Compares the name from the table and not the one in the text, so "HREF" gets the address
      // check as well.
      if (tag->attributes[*index] == u"href" && !IsSafeHref(value)) return 0;
    }
  }

 private:
  bool Take(char16_t c) {
    if (position_ < text_.size() && text_[position_] == c) {
      ++position_;
      return true;
    }
    return false;
  }
  bool SkipSpace() {
    const std::size_t start = position_;
    while (position_ < text_.size() && IsTagSpace(text_[position_])) ++position_;
    return position_ > start;
  }
  std::u16string_view Letters() {
    const std::size_t start = position_;
    while (position_ < text_.size() && IsAsciiLetter(text_[position_])) ++position_;
    return text_.substr(start, position_ - start);
  }

  std::u16string_view text_;
  std::size_t position_ = 0;
};

}  // namespace

std::u16string KeepFormattingOnly(std::u16string_view html) {
  std::u16string kept;
  kept.reserve(html.size());
  for (std::size_t i = 0; i < html.size();) {
    // A failed find gives npos, the largest value, so the minimum is then the end of the text.
    const std::size_t next = std::min(html.find(u'<', i), html.size());
    kept.append(html.substr(i, next - i));
    if (next == html.size()) break;
    const std::size_t tagLength = TagReader(html.substr(next)).AllowedTagLength();
    if (tagLength == 0) {
      // Only the '<' is used up, and reading goes on right behind it, so a tag further on is still
      // found: "<x<b>" becomes "&lt;x<b>".
      kept.append(u"&lt;");
      i = next + 1;
    } else {
      kept.append(html.substr(next, tagLength));
      i = next + tagLength;
    }
  }
  return kept;
}

}  // namespace formpost

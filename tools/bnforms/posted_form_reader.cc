/*
 * Turns the bytes of a posted-form file back into fields in two passes. ReadPostedForm first cuts
 * the decoded text into entries and refuses the whole file at the first piece that does not fit;
 * then FieldOfEntry splits each entry into name and value and undoes the escapes through
 * UnescapeEntryText. The passes are separate because only after the cutting is it known which
 * entry is the last, and the last one may be the unquoted host.
 */
#include "tools/bnforms/posted_form_reader.h"

#include "formpost/posted_form.h"
#include "formpost/utf16le.h"
#include "toolkit/text.h"

namespace bnforms {
namespace {

constexpr std::u16string_view kHostName = u"REMOTE_HOST";
constexpr std::u16string_view kPasswordName = u"BNPASSWORD";
constexpr std::u16string_view kNeutralisedLess = u"&lt;";

// Does an entry tag ("HTML_INPUT>" or "/HTML_INPUT>") follow?
bool IsTagAfterLess(std::u16string_view rest) {
  return toolkit::StartsWithIgnoringAsciiCase(rest, u"HTML_INPUT>") ||
         toolkit::StartsWithIgnoringAsciiCase(rest, u"/HTML_INPUT>");
}

}  // namespace

std::u16string UnescapeEntryText(std::u16string_view text) {
  std::u16string tags;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i).starts_with(kNeutralisedLess) &&
        IsTagAfterLess(text.substr(i + kNeutralisedLess.size()))) {
      tags.push_back(u'<');
      i += kNeutralisedLess.size() - 1;
    } else {
      tags.push_back(text[i]);
    }
  }
  std::u16string plain;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    // A pair is consumed whole, so its second unit cannot start another escape: \\\" becomes \". A
    // backslash before any other unit, or at the very end, stays as it is.
    if (tags[i] == u'\\' && i + 1 < tags.size() && (tags[i + 1] == u'\\' || tags[i + 1] == u'"'))
      ++i;
    plain.push_back(tags[i]);
  }
  return plain;
}

PostedField FieldOfEntry(std::u16string_view entry, bool last) {
  const std::size_t equals = entry.find(u'=');
  if (equals == std::u16string_view::npos) return {UnescapeEntryText(entry), {}};
  const std::u16string_view name = entry.substr(0, equals);
  std::u16string_view value = entry.substr(equals + 1);
  // Both tests are needed: a field of the same name earlier in the file goes through the quote and
  // escape handling below.
  if (last && name == kHostName) return {std::u16string(name), std::u16string(value)};
  // The size test keeps a lone double quote from counting as both the opening and the closing one.
  if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
    value = value.substr(1, value.size() - 2);
  if (name == kPasswordName) return {std::u16string(name), std::u16string(value)};
  return {UnescapeEntryText(name), UnescapeEntryText(value)};
}

std::optional<std::vector<PostedField>> ReadPostedForm(std::string_view bytes) {
  if (!bytes.starts_with("\xFF\xFE") || bytes.size() % 2 != 0) return std::nullopt;
  bytes.remove_prefix(2);
  const std::u16string text = formpost::ReadUtf16Le(bytes);
  if (text.size() * 2 != bytes.size()) return std::nullopt;

  std::vector<std::u16string_view> entries;
  std::u16string_view rest = text;
  // A file that holds the mark alone skips this loop and gives an empty list, which callers can
  // tell from the empty optional of a refused file.
  while (!rest.empty()) {
    if (!rest.starts_with(formpost::kEntryOpenTag)) return std::nullopt;
    rest.remove_prefix(formpost::kEntryOpenTag.size());
    // A value never holds the closing tag (the writer neutralises it), so the first one ends
    // the entry, and the entry end must follow it.
    const std::size_t close = rest.find(formpost::kEntryCloseTag);
    if (close == std::u16string_view::npos) return std::nullopt;
    entries.push_back(rest.substr(0, close));
    rest.remove_prefix(close + formpost::kEntryCloseTag.size());
    if (!rest.starts_with(formpost::kEntryEnd)) return std::nullopt;
    rest.remove_prefix(formpost::kEntryEnd.size());
  }
  std::vector<PostedField> fields;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    fields.push_back(FieldOfEntry(entries[i], i + 1 == entries.size()));
  }
  return fields;
}

}  // namespace bnforms

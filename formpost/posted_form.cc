/*
 * Turns the fields of an accepted post into the bytes of one import file and writes them.
 * WritePostedForm takes its bytes from PostedFormContent, which gets each field's text from
 * FieldEntry and puts the entry tags around it. Tags inside a value are neutralised before that
 * framing, since afterwards the frame's own tags would be rewritten too. The filler generator is
 * passed down to the password fields, where a new e2 form draws on it.
 */
#include "formpost/posted_form.h"

#include <algorithm>

#include "formpost/remote_user.h"
#include "formpost/utf16le.h"
#include "toolkit/text.h"

namespace formpost {
namespace {

constexpr std::u16string_view kPasswordPrefix = u"BNPASSWORD=";
constexpr std::u16string_view kUserIdPrefix = u"BNUSERID=";

}  // namespace

std::u16string NeutraliseEntryTags(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::u16string_view rest = text.substr(i);
    // Only the "<" is replaced and the rest of the tag is copied: "</html_input>" becomes
    // "&lt;/html_input>", while "<b>" stays as it is.
    if (text[i] == u'<' && (toolkit::StartsWithIgnoringAsciiCase(rest, kEntryOpenTag) ||
                            toolkit::StartsWithIgnoringAsciiCase(rest, kEntryCloseTag))) {
      result += u"&lt;";
    } else {
      result.push_back(text[i]);
    }
  }
  return result;
}

std::u16string EscapeEntryText(std::u16string_view text) {
  std::u16string escaped;
  escaped.reserve(text.size());
  for (const char16_t c : text) {
    if (c == u'\\' || c == u'"') escaped.push_back(u'\\');
    escaped.push_back(c);
  }
  // The tags hold no quote or backslash, so escaping first neither hides a tag nor makes one.
  return NeutraliseEntryTags(escaped);
}

namespace {

// The text that stands for the password in a password field: the matched form, a new e2 text
// for each field when that form matched; empty when none did. Never the typed password.
std::u16string PasswordFormText(const AcceptedPost& post, const Passwords& passwords,
                                FillerGenerator& filler) {
  if (!post.passwordForm) return u"";
  if (post.passwordForm->kind == PasswordFormKind::kNewE2) {
    return passwords.e2().ReencryptE2(post.passwordForm->text, filler);
  }
  return post.passwordForm->text;
}

}  // namespace

std::u16string FieldEntry(std::u16string_view field, const AcceptedPost& post,
                          const Passwords& passwords, FillerGenerator& filler) {
  if (field.starts_with(kPasswordPrefix)) {
    return std::u16string(kPasswordPrefix) + u"\"" + PasswordFormText(post, passwords, filler) +
           u"\"";
  }
  // The post's user id decides this, not the field's own value.
  if (field.starts_with(kUserIdPrefix) && post.userId == kRemoteUserKeyword) {
    return std::u16string(kUserIdPrefix) + u"\"" + EscapeEntryText(post.webUser) + u"\"";
  }
  std::u16string entry = EscapeEntryText(field);
  // The first "=" ends the name and later ones belong to the value: A=b=c becomes A="b=c". The
  // quotes go in after the escaping, or they would be escaped themselves.
  const std::size_t equals = entry.find(u'=');
  if (equals == std::u16string::npos) return entry + u"=\"\"";
  entry.insert(equals + 1, 1, u'"');
  entry.push_back(u'"');
  return entry;
}

std::string PostedFormContent(const std::vector<std::u16string>& fields, const AcceptedPost& post,
                              const Passwords& passwords, FillerGenerator& filler) {
  std::u16string text;
  auto addEntry = [&text](std::u16string_view entry) {
    text += kEntryOpenTag;
    text += entry;
    text += kEntryCloseTag;
    text += kEntryEnd;
  };
  for (const std::u16string& field : fields) addEntry(FieldEntry(field, post, passwords, filler));
  // Kept as is: the host entry has no quotes and no escapes, unlike every field's entry.
  addEntry(u"REMOTE_HOST=" + NeutraliseEntryTags(post.remoteHost));

  std::string bytes = "\xFF\xFE";
  AppendUtf16Le(bytes, text);
  return bytes;
}

platform::NewFile WritePostedForm(const std::vector<std::u16string>& fields,
                                  std::u16string_view updateFolder, const AcceptedPost& post,
                                  const Passwords& passwords, FillerGenerator& filler) {
  return platform::WriteUniqueFile(updateFolder, u"BNC",
                                   PostedFormContent(fields, post, passwords, filler));
}

}  // namespace formpost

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
  return NeutraliseEntryTags(escaped);
}

std::u16string FieldEntry(std::u16string_view field, const PostContext& context,
                          const Passwords& passwords) {
  if (field.starts_with(kPasswordPrefix)) {
    // The form that matches now stands for the password; the typed password is never written.
    const std::optional<PasswordForm> form =
        passwords.VerifyUser(context.userId, context.password, context.siteDirectory);
    return std::u16string(kPasswordPrefix) + u"\"" + (form ? form->text : u"") + u"\"";
  }
  if (field.starts_with(kUserIdPrefix) && context.userId == kRemoteUserKeyword) {
    return std::u16string(kUserIdPrefix) + u"\"" + EscapeEntryText(context.remoteUser) + u"\"";
  }
  std::u16string entry = EscapeEntryText(field);
  const std::size_t equals = entry.find(u'=');
  if (equals == std::u16string::npos) return entry + u"=\"\"";
  entry.insert(equals + 1, 1, u'"');
  entry.push_back(u'"');
  return entry;
}

std::string PostedFormContent(const std::vector<std::u16string>& fields, const PostContext& context,
                              const Passwords& passwords) {
  std::u16string text;
  auto addEntry = [&text](std::u16string_view entry) {
    text += kEntryOpenTag;
    text += entry;
    text += kEntryCloseTag;
    text += kEntryEnd;
  };
  for (const std::u16string& field : fields) addEntry(FieldEntry(field, context, passwords));
  addEntry(u"REMOTE_HOST=" + NeutraliseEntryTags(context.remoteHost));

  std::string bytes = "\xFF\xFE";
  AppendUtf16Le(bytes, text);
  return bytes;
}

platform::NewFile WritePostedForm(const std::vector<std::u16string>& fields,
                                  std::u16string_view updateFolder, const PostContext& context,
                                  const Passwords& passwords) {
  return platform::WriteUniqueFile(updateFolder, u"BNC",
                                   PostedFormContent(fields, context, passwords));
}

}  // namespace formpost

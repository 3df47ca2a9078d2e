// The posted-form content as a function of the fields, the accepted post and the filler: no
// password file is read while it is made.
#include "formpost/posted_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formpost/utf16le.h"

namespace formpost {
namespace {

// The defaults come straight from a value-initialised FormpostSettings, so no settings are
// resolved here. The object is built on the first call and shared by reference, and the cases
// below compare texts made by the same object that the content is made with.
const Passwords& DefaultPasswords() {
  static const Passwords passwords{FormpostSettings()};
  return passwords;
}

// The entries of a content, without the mark and the entry frame.
std::vector<std::u16string> EntriesOf(const std::string& content) {
  // The two mark bytes are checked first, because substr(2) below drops them unseen before the
  // rest is decoded.
  EXPECT_TRUE(content.starts_with("\xFF\xFE"));
  const std::u16string text = ReadUtf16Le(std::string_view(content).substr(2));
  std::vector<std::u16string> entries;
  for (std::size_t at = 0; (at = text.find(kEntryOpenTag, at)) != std::u16string::npos;) {
    at += kEntryOpenTag.size();
    const std::size_t close = text.find(kEntryCloseTag, at);
    entries.push_back(text.substr(at, close - at));
    // Whatever follows a closing tag must be kEntryEnd, so a broken frame fails here even when the
    // entry's own text is right.
    EXPECT_EQ(text.substr(close + kEntryCloseTag.size(), kEntryEnd.size()), kEntryEnd);
    // The next search starts at the closing tag, so text inside an entry is not searched again for
    // an opening tag.
    at = close;
  }
  return entries;
}

// The two password fields differ in value, pw and other, so a test can tell whether an entry was
// made from the posted value or from the accepted post.
const std::vector<std::u16string> kFields = {u"BNUSERID=bob", u"BNPASSWORD=pw", u"a=1",
                                             u"BNPASSWORD=other"};

TEST(PostedFormContent, PasswordFieldsHoldTheMatchedForm) {
  const Passwords& p = DefaultPasswords();
  struct Case {
    std::optional<PasswordForm> form;
    std::u16string written;
  };
  const Case cases[] = {
      {PasswordForm{PasswordFormKind::kSaltedHash, p.SaltedHash(u"pw")}, p.SaltedHash(u"pw")},
      {PasswordForm{PasswordFormKind::kPlainHash, p.PasswordHash(u"pw")}, p.PasswordHash(u"pw")},
      {std::nullopt, u""},  // accepted as the web user, no form matched
  };
  for (const Case& c : cases) {
    AcceptedPost post{u"bob", u"", u"h", c.form};
    FillerGenerator filler(7);
    const std::u16string password = u"BNPASSWORD=\"" + c.written + u"\"";
    // Both password entries expect the same text, including the one posted as other: the form in
    // the accepted post decides what is written, and no form gives an empty quoted value.
    // REMOTE_HOST comes last and has no quotes.
    EXPECT_EQ(EntriesOf(PostedFormContent(kFields, post, p, filler)),
              (std::vector<std::u16string>{u"BNUSERID=\"bob\"", password, u"a=\"1\"", password,
                                           u"REMOTE_HOST=h"}));
  }
}

TEST(PostedFormContent, EachPasswordFieldGetsANewE2TextFromTheFiller) {
  const Passwords& p = DefaultPasswords();
  const std::u16string matched = p.convertnewpassword(u"pw");
  const AcceptedPost post{u"bob", u"", u"", PasswordForm{PasswordFormKind::kNewE2, matched}};
  FillerGenerator filler(42);
  const std::vector<std::u16string> entries =
      EntriesOf(PostedFormContent(kFields, post, p, filler));

  FillerGenerator same(42);  // the same filler gives the same texts, in field order
  // The order of these two calls matters, since each one draws from the filler: the first text
  // belongs to entries[1] and the second to entries[3]. Both encrypt pw, although the second field
  // was posted as other.
  const std::u16string first = p.e2().EncryptE2(u"pw", same);
  const std::u16string second = p.e2().EncryptE2(u"pw", same);
  EXPECT_NE(first, second);
  EXPECT_NE(first, matched);
  EXPECT_EQ(entries[1], u"BNPASSWORD=\"" + first + u"\"");
  EXPECT_EQ(entries[3], u"BNPASSWORD=\"" + second + u"\"");
}

// Only the field BNUSERID takes the web user; BNUSERIDX keeps its posted value. Backslash and
// quote each gain a backslash inside the quotes, so DOM\ANN" is written as DOM\\ANN\".
TEST(PostedFormContent, TheKeywordUserIdIsWrittenAsTheWebUser) {
  const AcceptedPost post{u"REMOTE_USER", u"DOM\\ANN\"", u"", std::nullopt};
  FillerGenerator filler(1);
  EXPECT_EQ(EntriesOf(PostedFormContent({u"BNUSERID=REMOTE_USER", u"BNUSERIDX=REMOTE_USER"}, post,
                                        DefaultPasswords(), filler)),
            (std::vector<std::u16string>{u"BNUSERID=\"DOM\\\\ANN\\\"\"",
                                         u"BNUSERIDX=\"REMOTE_USER\"", u"REMOTE_HOST="}));
}

}  // namespace
}  // namespace formpost

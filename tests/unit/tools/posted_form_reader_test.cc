// Reading posted-form files back: formpost's own writer in, the fields as posted out.
#include "tools/bnforms/posted_form_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formpost/posted_form.h"
#include "formpost/utf16le.h"

namespace bnforms {
namespace {

// Writes a form with formpost and reads it back. The fields return in posted order with three
// changes: the user id REMOTE_USER becomes the web user ANN, the typed password becomes its salted
// hash, and the remote host is added at the end. A posted REMOTE_HOST stays as a separate field,
// so that name appears twice.
TEST(PostedFormReader, GivesBackTheFieldsThatFormpostWrote) {
  const formpost::Passwords passwords{formpost::FormpostSettings()};
  formpost::AcceptedPost post;
  post.userId = u"REMOTE_USER";
  post.webUser = u"ANN";
  post.remoteHost = u"h\"ost\\";  // written as it is
  post.passwordForm = {formpost::PasswordFormKind::kSaltedHash, passwords.SaltedHash(u"typed")};

  const std::vector<std::u16string> posted = {
      u"a=1",
      u"b=x\\y",
      u"q=say \"hi\"",
      u"tag=<HTML_INPUT>x</HTML_INPUT>",
      u"lower=</html_input>",
      u"eq=a=b",
      u"noequals",
      u"",
      u"BNUSERID=REMOTE_USER",
      u"BNPASSWORD=typed",
      u"REMOTE_HOST=sent",
      u"uni=\u00E9\U0001F600",
  };
  // Names end at the first equals sign, so "eq=a=b" has the value "a=b". An entry without one is a
  // name with an empty value, and an empty entry gives an empty name and value.
  const std::vector<PostedField> expected = {
      {u"a", u"1"},
      {u"b", u"x\\y"},
      {u"q", u"say \"hi\""},
      {u"tag", u"<HTML_INPUT>x</HTML_INPUT>"},
      {u"lower", u"</html_input>"},
      {u"eq", u"a=b"},
      {u"noequals", u""},
      {u"", u""},
      {u"BNUSERID", u"ANN"},
      {u"BNPASSWORD", passwords.SaltedHash(u"typed")},
      {u"REMOTE_HOST", u"sent"},
      {u"uni", u"\u00E9\U0001F600"},
      {u"REMOTE_HOST", u"h\"ost\\"},
  };
  formpost::FillerGenerator filler;
  const std::string bytes = formpost::PostedFormContent(posted, post, passwords, filler);
  EXPECT_EQ(ReadPostedForm(bytes), expected);
}

// The flag tells whether the entry is the file's last. A last REMOTE_HOST keeps its quotes, since
// formpost writes the host unescaped; elsewhere the same name is an ordinary field, so the outer
// quotes go and two backslashes become one. In the final row the escaped less-than sign is
// restored before html_input but not before x.
TEST(PostedFormReader, EntriesWrittenAsTheyAreStayAsTheyAre) {
  struct Case {
    std::u16string entry;
    bool last;
    PostedField field;
  };
  const Case cases[] = {
      // An e2 text may hold backslashes; the password entry is not escaped.
      {u"BNPASSWORD=\"e2ab\\\\c\"", false, {u"BNPASSWORD", u"e2ab\\\\c"}},
      {u"REMOTE_HOST=\"q\"", true, {u"REMOTE_HOST", u"\"q\""}},
      {u"REMOTE_HOST=\"q\\\\\"", false, {u"REMOTE_HOST", u"q\\"}},
      // Damaged entries are shown as far as they go.
      {u"name=unquoted", false, {u"name", u"unquoted"}},
      {u"a\\\"b=\"1\"", false, {u"a\"b", u"1"}},
      {u"&lt;html_input>=\"&lt;x\"", false, {u"<html_input>", u"&lt;x"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldOfEntry(c.entry, c.last), c.field)
        << std::string(c.entry.begin(), c.entry.end());
  }
}

// Entries end in LF CR, in that order, so the usual CR LF is refused.
TEST(PostedFormReader, RefusesWhatIsNoPostedFormFile) {
  std::string good = "\xFF\xFE";
  formpost::AppendUtf16Le(good, u"<HTML_INPUT>a=\"1\"</HTML_INPUT>\n\r");
  // The refusals below prove something only if the unaltered content is accepted.
  ASSERT_TRUE(ReadPostedForm(good));
  EXPECT_EQ(ReadPostedForm("\xFF\xFE")->size(), 0u);  // written with no fields and no host

  std::string unmarked;
  formpost::AppendUtf16Le(unmarked, u"<HTML_INPUT>a=\"1\"</HTML_INPUT>\n\r");
  std::string crlf = "\xFF\xFE";
  formpost::AppendUtf16Le(crlf, u"<HTML_INPUT>a=\"1\"</HTML_INPUT>\r\n");
  std::string outside = good;
  formpost::AppendUtf16Le(outside, u"stray");
  // Most rows spoil the good content in one way: an odd byte, a U+0000 unit, text outside an
  // entry, or the last four bytes cut off, which are the two units of the line end. The empty
  // string is refused because even a form without fields has the mark.
  const std::string refused[] = {
      "",
      unmarked,
      good + "x",
      good + std::string(2, '\0'),
      crlf,
      outside,
      good.substr(0, good.size() - 4),
  };
  for (const std::string& bytes : refused) {
    EXPECT_FALSE(ReadPostedForm(bytes)) << bytes.size();
  }
}

}  // namespace
}  // namespace bnforms

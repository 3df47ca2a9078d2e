/*
 * Runs WriteRequestAsScript against a fake CGI process and compares the script assignments it
 * prints with the expected text. Most tests go through ScriptFor, which turns a query, a site
 * folder and perhaps a login into environment variables, lets the output leave and hands back the
 * text without CRs. The last test does these steps by hand, because it looks at the output between
 * the call and the flush. The site folder matters for its validusers.txt, from which a login's
 * display name is taken.
 */
#include "toolkit/echo.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/unicode.h"
#include "tests/support/fake_process.h"
#include "tests/support/scratch_folder.h"

namespace toolkit {
namespace {

using cgitest::FakeProcess;
using cgitest::ScratchFolder;

// Without remoteUser the variable is not set at all and no REMOTE_USER line is expected; an empty
// string sets it and gives a line with an empty value.
std::string ScriptFor(std::string_view query, const ScratchFolder& site,
                      std::optional<std::string> remoteUser = std::nullopt) {
  cgitest::Variables variables = {{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", std::string(query)}};
  if (remoteUser) variables.emplace_back("REMOTE_USER", *remoteUser);
  // CgiRequest takes no arguments, so the process that carries the variables has to be in place
  // before it.
  FakeProcess process(variables);
  CgiRequest request;
  {
    // The block ends the life of out, which sends what it gathered; process.output() is read after
    // that.
    GatheredOutput out;
    WriteRequestAsScript(request, platform::Utf8ToUtf16(site.path().string() + "/"), out);
  }
  // Every CR written is that of a line end; the script's own line ends are LF.
  std::string script = process.output();
  std::erase(script, '\r');
  return script;
}

// Fields are split before they are decoded: in a=x%3Dy the decoded '=' stays in the value and
// comes out as \x3D. A field without '=' gives a quoted value with no name, so a lone & gives two
// empty ones.
TEST(WriteRequestAsScript, OneLinePerFieldWithTheValueEscaped) {
  ScratchFolder site;
  const struct {
    std::string query;
    std::string script;
  } cases[] = {
      {"", ""},
      {"filename=a+b.htm&base=site1", "filename=\"a\\x20b\\x2Ehtm\"\nbase=\"site1\"\n"},
      {"a=x%3Dy", "a=\"x\\x3Dy\"\n"},
      {"hello", "\"hello\"\n"},
      {"a=", "a=\"\"\n"},
      {"&", "\"\"\n\"\"\n"},
      {"$$INPUTFIELDNAME1=x&_a$9=%E2%82%AC", "$$INPUTFIELDNAME1=\"x\"\n_a$9=\"\\u20AC\"\n"},
      {"a=1&a=2", "a=\"1\"\na=\"2\"\n"},
  };
  for (const auto& row : cases) EXPECT_EQ(ScriptFor(row.query, site), row.script) << row.query;
}

// The field ok=1 follows each refused name, so its line shows that the rest of the request is
// still written.
TEST(WriteRequestAsScript, LeavesOutNamesAScriptCannotOrMustNotAssign) {
  ScratchFolder site;
  for (const char* query :
       {"a+b=1",    "a%3Cb=1",     "a%22=1",     "=8",      "1a=1",        "9=1",    "if=1",
        "var=1",    "new=1",       "class=1",    "true=1",  "null=1",      "this=1", "function=1",
        "return=1", "let=1",       "yield=1",    "await=1", "undefined=1", "NaN=1",  "Infinity=1",
        "eval=1",   "arguments=1", "location=1", "%C3%A6=1"}) {
    EXPECT_EQ(ScriptFor(std::string(query) + "&ok=1", site), "ok=\"1\"\n") << query;
  }
  // Names that merely begin with a reserved word, or differ from one in case, are kept.
  for (const char* query : {"iffy=1", "classy=1", "If=1", "Location=1", "$=1", "_=1", "a1=1"}) {
    const std::string name(query, std::string_view(query).find('='));
    EXPECT_EQ(ScriptFor(query, site), name + "=\"1\"\n") << query;
  }
}

// The login is looked up without regard to case, and is shown upper-cased when there is no list or
// no entry. In the special list the LF inside the name comes out as \r, so d, LF, e, CR, f gives
// d\ref. Markup such as <b> is left as it stands.
TEST(WriteRequestAsScript, RemoteUserIsTheSiteUserNameQuoted) {
  ScratchFolder noList, listed, unlisted, special;
  listed.Write("validusers.txt", "domain\\jsmith\tJohn Smith\r\n");
  unlisted.Write("validusers.txt", "other\tSomeone\r\n");
  special.Write("validusers.txt",
                "u\ta\\b\"c\td\ne\rf\r\n"
                "w\t<b>&amp;\r\n");
  const struct {
    const ScratchFolder* site;
    std::string login;
    std::string line;
  } cases[] = {
      {&noList, "DOMAIN\\jsmith", "REMOTE_USER=\"DOMAIN\\\\JSMITH\";\n"},
      {&listed, "DOMAIN\\jsmith", "REMOTE_USER=\"John Smith\";\n"},
      {&unlisted, "DOMAIN\\jsmith", "REMOTE_USER=\"DOMAIN\\\\JSMITH\";\n"},
      {&noList, "", "REMOTE_USER=\"\";\n"},
      // Backslash doubled first; quote, TAB and LF escaped; a lone CR removed.
      {&special, "u", "REMOTE_USER=\"a\\\\b\\\"c\\td\\ref\";\n"},
      {&special, "w", "REMOTE_USER=\"<b>&amp;\";\n"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(ScriptFor("f=1", *row.site, row.login), "f=\"1\"\n" + row.line) << row.login;
  }
  // A form field of the same name does not replace the login's line. That line comes last, so its
  // value is the one the script ends up with.
  EXPECT_EQ(ScriptFor("REMOTE_USER=x", noList, "me"), "REMOTE_USER=\"x\"\nREMOTE_USER=\"ME\";\n");
}

// The user list is a file read: the lines gathered before it leave first, and the login's
// line waits for the end of the step.
TEST(WriteRequestAsScript, LinesBeforeTheUserListLeaveBeforeItIsRead) {
  ScratchFolder site;
  site.Write("validusers.txt", "JSMITH\tJohn Smith\r\n");
  FakeProcess process({{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "f=1"},
                       {"REMOTE_USER", "jsmith"}});
  CgiRequest request;
  GatheredOutput out;
  out.Text("<script>\n");
  WriteRequestAsScript(request, platform::Utf8ToUtf16(site.path().string() + "/"), out);
  // The login's line is still gathered here; it shows up after the flush.
  EXPECT_EQ(process.output(), "<script>\r\nf=\"1\"\r\n");
  out.Flush();
  EXPECT_EQ(process.output(), "<script>\r\nf=\"1\"\r\nREMOTE_USER=\"John Smith\";\r\n");
}

}  // namespace
}  // namespace toolkit

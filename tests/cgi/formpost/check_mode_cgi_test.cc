// formpost started with four arguments answers a password question: "OK" or "NOT OK".
#include "tests/cgi/formpost/formpost_fixture.h"

namespace formposttest {
namespace {

class CheckModeTest : public FormpostTest {
 protected:
  void SetUp() override {
    const formpost::Passwords& p = DefaultPasswords();
    WritePasswords("site1", "salted\t" + Utf8(p.SaltedHash(u"one")) + "\r\nplain\t" +
                                Utf8(p.PasswordHash(u"two")) + "\r\ne2\t" +
                                Utf8(p.convertnewpassword(u"thr\u00E9e")) +
                                "\r\nlegacy\tfDbjykkqSNsxvLCTZbT\r\n");
  }
  std::string Ask(std::vector<std::string> arguments) {
    return Run({}, {}, std::move(arguments)).output;
  }
};

TEST_F(CheckModeTest, AsksThePasswordFileOfTheFolder) {
  const std::string site = SiteText();
  struct Case {
    std::string user, password, answer;
  };
  const Case cases[] = {
      {"salted", "one", "OK"},
      {"plain", "two", "OK"},
      {"e2",
       "thr\xC3\xA9"
       "e",
       "OK"},
      {"legacy", "secret1", "OK"},
      {"salted", "two", "NOT OK"},
      {"e2", "three", "NOT OK"},
      {"nobody", "one", "NOT OK"},
      {"legacy", "secret2", "NOT OK"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ask({"ASPREQUEST", c.user, c.password, site}), kHeader + c.answer) << c.user;
  }
  // The folder's text may lack its separator.
  EXPECT_EQ(Ask({"ASPREQUEST", "plain", "two", (root_.path() / "site1").string()}), kHeader + "OK");
}

TEST_F(CheckModeTest, MissingPasswordFileRefusesHereButAcceptsInTheCgiMode) {
  const std::string empty = (root_.path() / "empty").string();
  std::filesystem::create_directories(empty);
  EXPECT_EQ(Ask({"ASPREQUEST", "salted", "one", empty}), kHeader + "NOT OK");
  EXPECT_EQ(Post("base=empty&BNUSERID=anyone&BNPASSWORD=x").output, PostedPage(kFormPosted));
  // The working directory's file is the fallback.
  WritePasswords(".", "late\t" + Utf8(DefaultPasswords().PasswordHash(u"pw")) + "\n");
  EXPECT_EQ(Ask({"ASPREQUEST", "late", "pw", empty}), kHeader + "OK");
}

TEST_F(CheckModeTest, ValidatesAStoredTextAgainstThePassword) {
  const formpost::Passwords& p = DefaultPasswords();
  struct Case {
    std::string password, stored, answer;
  };
  const Case cases[] = {
      {"pw", Utf8(p.SaltedHash(u"pw")), "OK"},
      {"pw", Utf8(p.PasswordHash(u"pw")), "OK"},
      {"pw", Utf8(p.convertnewpassword(u"pw")), "OK"},
      {"secret1", "fDbjykkqSNsxvLCTZbT", "OK"},
      {"", "0", "OK"},
      {"pw", Utf8(p.convertnewpassword(u"px")), "NOT OK"},
      {"pw", Utf8(p.PasswordHash(u"px")), "NOT OK"},
      {"pw", "pw", "NOT OK"},  // the typed password itself is no stored form
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ask({"ASPREQUESTVALIDATE", "ignored", c.password, c.stored}), kHeader + c.answer)
        << c.password << " / " << c.stored;
  }
}

TEST_F(CheckModeTest, OnlyTheExactKeywordsAndFourArguments) {
  EXPECT_EQ(Ask({"asprequest", "salted", "one", SiteText()}), kHeader);
  EXPECT_EQ(Ask({"ASPREQUESTX", "salted", "one", SiteText()}), kHeader);
  const std::string cgiPage = kHeader + BeginPage("Unknown REQUEST_METHOD") +
                              Crlf(
                                  "REQUEST_METHOD variable not found\n<br>"
                                  "Expected \"POST\" or \"GET\"\n<br>") +
                              kEndPage;
  EXPECT_EQ(Ask({"ASPREQUEST", "salted", "one"}), cgiPage);
  EXPECT_EQ(Ask({"ASPREQUEST", "salted", "one", SiteText(), "extra"}), cgiPage);
}

// Apache and IIS turn a query string that holds no '=' into command-line arguments: the words
// between '+', percent-decoded. Such a request is a CGI request, whatever its words say.
TEST_F(CheckModeTest, AWebRequestNeverGetsTheCheckAnswer) {
  const std::string salted = Utf8(DefaultPasswords().SaltedHash(u"one"));
  const std::string site = SiteText();
  struct Case {
    std::string query;
    std::vector<std::string> arguments;  // as a web server makes them of the query
  };
  const Case cases[] = {
      {"ASPREQUEST+salted+one+site1", {"ASPREQUEST", "salted", "one", "site1"}},
      {"ASPREQUEST+salted+one+" + site, {"ASPREQUEST", "salted", "one", site}},
      {"ASPREQUESTVALIDATE+x+one+" + salted, {"ASPREQUESTVALIDATE", "x", "one", salted}},
      {"asprequest+salted+one+site1", {"asprequest", "salted", "one", "site1"}},
      {"%41SPREQUEST+sal%74ed+%6Fne+site%31", {"ASPREQUEST", "salted", "one", "site1"}},
      {"ASPREQUEST+salted+one+%2F..%2F" + site.substr(1),
       {"ASPREQUEST", "salted", "one", "/../" + site.substr(1)}},
      {"", {"ASPREQUEST", "salted", "one", "site1"}},
  };
  // The query string names no site: the working directory's, with no password file and no
  // user id, refuses the poster.
  const std::string cgiPage = PostedPage("2 - " + kInvalidUser);
  for (const Case& c : cases) {
    EXPECT_EQ(Run(cgitest::GetRequest(c.query), {}, c.arguments).output, cgiPage) << c.query;
    EXPECT_EQ(Run(cgitest::PostRequest("", {{"QUERY_STRING", c.query}}), {}, c.arguments).output,
              cgiPage)
        << c.query;
  }
}

TEST_F(CheckModeTest, AScriptsOwnArgumentsAreStillAnswered) {
  const std::vector<std::string> right = {"ASPREQUEST", "salted", "one", "site1"};
  const std::vector<std::string> wrong = {"ASPREQUEST", "salted", "two", "site1"};
  const Environment environments[] = {
      {},
      {{"QUERY_STRING", "ASPREQUEST+salted+one+site1"}},  // no request method: no web request
      {{"REQUEST_METHOD", "GET"}},
      {{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "page=report"}},
      {{"REQUEST_METHOD", "POST"}, {"QUERY_STRING", "a=1+2"}},
  };
  for (const Environment& environment : environments) {
    EXPECT_EQ(Run(environment, {}, right).output, kHeader + "OK");
    EXPECT_EQ(Run(environment, {}, wrong).output, kHeader + "NOT OK");
  }
}

TEST_F(CheckModeTest, SettingsErrorAnswersNotOk) {
  Write("bad.ini", "HashSuffix=x\n");
  const Environment environment = {{"FORMPOST_SETTINGS", (root_.path() / "bad.ini").string()}};
  EXPECT_EQ(Run(environment, {}, {"ASPREQUEST", "salted", "one", SiteText()}).output,
            kHeader + "NOT OK");
  EXPECT_EQ(Run(environment, {}, {"ASPREQUESTVALIDATE", "x", "pw", "0"}).output,
            kHeader + "NOT OK");
  EXPECT_EQ(Run(environment, {}, {"other", "x", "pw", "0"}).output, kHeader);
}

}  // namespace
}  // namespace formposttest

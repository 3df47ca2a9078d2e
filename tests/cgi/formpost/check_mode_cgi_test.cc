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

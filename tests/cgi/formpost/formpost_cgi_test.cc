// formpost's CGI mode run as a web server runs it: whole responses and posted-form files
// compared byte for byte.
#include <algorithm>
#include <map>
#include <regex>

#include "tests/cgi/formpost/formpost_fixture.h"

namespace formposttest {
namespace {

const std::string kBackLink =
    "<br><a href=\"javascript:if(window.history.length>2){window.history.go(-2);}else "
    "window.close();\">";

TEST_F(FormpostTest, AcceptedPostWithoutPasswordFileByPostAndByGet) {
  const std::string fields = "base=site1&BNUSERID=bob&BNPASSWORD=pw&note=hello";
  const std::string salted = Utf8(DefaultPasswords().SaltedHash(u"pw"));
  for (const bool byPost : {true, false}) {
    std::filesystem::remove_all(UpdateFolder());
    const cgitest::Run run = byPost ? Post(fields, {{"REMOTE_HOST", "client7"}})
                                    : Get(fields, {{"REMOTE_HOST", "client7"}});
    EXPECT_EQ(run.output, PostedPage(kFormPosted));
    EXPECT_EQ(run.status, 0);
    const auto files = PostedFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::regex_match(files[0].first,
                                 std::regex(cgitest::UnderEmulator() ? "BNC[0-9A-Fa-f]{1,4}\\.tmp"
                                                                     : "BNC[0-9A-F]{1,4}\\.tmp")))
        << files[0].first;
    EXPECT_EQ(files[0].second, PostedFile({"base=\"site1\"", "BNUSERID=\"bob\"",
                                           "BNPASSWORD=\"" + salted + "\"", "note=\"hello\""},
                                          "client7"));
  }
}

TEST_F(FormpostTest, BackLinkNamesTheOwnerEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {"OwnerName=Ann+Lee", "Back&#x20;to&#x20;Ann&#x20;Lee"},
      {"OwnerName=", "Back"},
      {"OwnerName=%3Cb%3E", "Back&#x20;to&#x20;&#x3C;b&#x3E;"},
  };
  for (const auto& [field, linkText] : cases) {
    const cgitest::Run run = Post("base=site1&BNUSERID=bob&" + field);
    EXPECT_EQ(run.output, PostedPage(kFormPosted + kBackLink + linkText + "</a>"));
  }
}

TEST_F(FormpostTest, RefusedPostersWriteNoFile) {
  WritePasswords("site1", "bob\t" + Utf8(DefaultPasswords().SaltedHash(u"right")) + "\n");
  struct Case {
    std::string body, page;
  };
  const Case cases[] = {
      {"base=site1&BNPASSWORD=right", "2 - " + kInvalidUser},
      {"base=site1&BNUSERID=bob&BNPASSWORD=wrong", "1 - " + kInvalidUser},
      {"base=site1&BNUSERID=bob", "1 - " + kInvalidUser},
      {"base=site1&BNUSERID=bob&BNPASSWORD=wrong&invaliduserstr=<b>No</b>", "1 - <b>No</b>"},
      {"base=site1&BNUSERID=ob&BNPASSWORD=right", "1 - " + kInvalidUser},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Post(c.body).output, PostedPage(c.page)) << c.body;
  }
  EXPECT_TRUE(PostedFiles().empty());

  // The password file accepts the right password, and the message fields are the form's own.
  EXPECT_EQ(Post("base=site1&BNUSERID=bob&BNPASSWORD=right&formpostedstr=<i>Thanks</i>").output,
            PostedPage("<i>Thanks</i>"));
  EXPECT_EQ(PostedFiles().size(), 1u);
}

TEST_F(FormpostTest, TheWebAuthenticatedUser) {
  // A password file that knows nobody here, so only the web server's user can let a post in.
  WritePasswords("site1", "someone\t12345\n");
  struct Case {
    std::string remoteUser;  // "-": not set
    std::string validUsers;  // "-": no list
    std::string userId;
    std::string userEntry;  // empty: refused
  };
  const Case cases[] = {
      {"ann", "-", "ANN", "BNUSERID=\"ANN\""},
      {"ann", "-", "REMOTE_USER", "BNUSERID=\"ANN\""},
      {"ann", "-", "ann", ""},
      {"jsmith", "JSMITH\tJohn Smith\r\n", "John Smith", "BNUSERID=\"John Smith\""},
      {"stranger", "JSMITH\tJohn Smith\r\n", "stranger", "BNUSERID=\"stranger\""},
      {"Ann Lee[12]", "-", "REMOTE_USER", "BNUSERID=\"ANN LEE\""},
      {"[12]", "-", "REMOTE_USER", "BNUSERID=\"[12]\""},
      // A later "[" cuts the name before its first one, here at the very start: no name is left.
      {"[a[b", "-", "REMOTE_USER", ""},
      {"dom\\x\"y", "-", "REMOTE_USER", "BNUSERID=\"DOM\\\\X\\\"Y\""},
      {"-", "-", "REMOTE_USER", ""},
      {"", "-", "REMOTE_USER", ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(UpdateFolder());
    std::filesystem::remove(Site() / "validusers.txt");
    if (c.validUsers != "-") Write("site1/validusers.txt", c.validUsers);
    Environment extra;
    if (c.remoteUser != "-") extra.emplace_back("REMOTE_USER", c.remoteUser);
    const std::string body = "base=site1&BNUSERID=" + c.userId + "&BNPASSWORD=pw";
    const cgitest::Run run = Post(body, extra);
    const std::string label = c.remoteUser + " / " + c.userId;
    if (c.userEntry.empty()) {
      EXPECT_EQ(run.output, PostedPage("1 - " + kInvalidUser)) << label;
      EXPECT_TRUE(PostedFiles().empty()) << label;
      continue;
    }
    EXPECT_EQ(run.output, PostedPage(kFormPosted)) << label;
    const auto files = PostedFiles();
    ASSERT_EQ(files.size(), 1u) << label;
    // No password form matches, so the password field is written empty, never as typed.
    EXPECT_EQ(files[0].second, PostedFile({"base=\"site1\"", c.userEntry, "BNPASSWORD=\"\""}))
        << label;
  }
}

TEST_F(FormpostTest, NameListOfTheForm) {
  const std::string body = "base=site1&BXRCHECKNAME=BOB<br/>ANN<br/>&BNUSERID=x";
  EXPECT_EQ(Post(body, {{"REMOTE_USER", "ann"}}).output, PostedPage(kFormPosted));
  EXPECT_EQ(Post(body).output, PostedPage(kFormPosted));
  EXPECT_EQ(Post(body + "&invaliduserstr=Who?", {{"REMOTE_USER", "nn"}}).output,
            kHeader + BeginPage("UNKNOWN REQUEST") + "Who?" + kEndPage);
  EXPECT_EQ(PostedFiles().size(), 2u);
}

TEST_F(FormpostTest, NotCertifiedServer) {
  Write("site1/BRENNICOR.SEC", "SERVER=WEBHOST1;");
  EXPECT_EQ(Post("base=site1&BNUSERID=x").output,
            kHeader + BeginPage("Server not certified") +
                Crlf("The requesting server is not certified.\nServer name:LOCALHOST") + kEndPage);
  EXPECT_TRUE(std::filesystem::is_directory(UpdateFolder()));
  EXPECT_TRUE(PostedFiles().empty());
  EXPECT_EQ(Post("base=site1&BNUSERID=x", {{"SERVER_NAME", "WebHost1"}}).output,
            PostedPage(kFormPosted));
}

// Every entry below the folder (links not followed), each with "folder" or its bytes.
std::map<std::string, std::string> Entries(const std::filesystem::path& top) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
    entries[entry.path().lexically_relative(top).string()] =
        entry.is_directory() ? "folder" : cgitest::ReadFile(entry.path());
  }
  return entries;
}

TEST_F(FormpostTest, ARequestNeverMakesASiteFolder) {
  // Made by a request, "site1/debug" would switch the trace of site1 on, and a fresh site
  // folder would have no password file, which lets every poster in.
  Write("site1/BN_HTML_UPDATE/keep", "");
  const std::filesystem::path absolute = root_.path().string() + "-absolute";
  const std::string bases[] = {
      "site1/debug",   "newsite",         "site1%5Cdebug",      "new%5Csite%5Csub",
      "site1\\debug",  "%73ite1%2Fdebug", "%6E%65%77site",      "site1/debug/",
      "newsite/deep/", absolute.string(), absolute.string() + "/", "%2F" + absolute.filename().string(),
  };
  const auto before = Entries(root_.path());
  for (const std::string& base : bases) {
    for (const bool byPost : {true, false}) {
      const std::string fields = "base=" + base + "&BNUSERID=bob&BNPASSWORD=pw";
      const cgitest::Run run = byPost ? Post(fields) : Get(fields);
      // With no folder to hold the update folder, the post fails at its file name.
      EXPECT_TRUE(run.output.starts_with(kHeader + BeginPage("Posted") + kCannotPost +
                                         " <font size=5> - Path not found! rc "))
          << base << "\n" << run.output;
      EXPECT_EQ(Entries(root_.path()), before) << base;
      EXPECT_FALSE(std::filesystem::exists(absolute)) << base;
    }
  }
  // The site folder that is there still gets its posts.
  EXPECT_EQ(Post("base=site1&BNUSERID=bob").output, PostedPage(kFormPosted));
  EXPECT_EQ(PostedFiles().size(), 2u);
}

TEST_F(FormpostTest, MessageFieldsKeepFormattingButNoScript) {
  const std::string script = "<img+src=x+onerror=alert(1)>";
  const std::string shown = "&lt;img src=x onerror=alert(1)>";
  const std::string link = "<a+href=\"javascript:alert(1)\">x</a>";
  const std::string linkShown = "&lt;a href=\"javascript:alert(1)\">x</a>";
  WritePasswords("site1", "bob\t" + Utf8(DefaultPasswords().SaltedHash(u"right")) + "\n");
  struct Case {
    std::string body, page;
  };
  const Case cases[] = {
      {"BNUSERID=bob&BNPASSWORD=wrong&invaliduserstr=" + script, PostedPage("1 - " + shown)},
      {"invaliduserstr=%3CSCRIPT%3Ealert(1)%3C/SCRIPT%3E",
       PostedPage("2 - &lt;SCRIPT>alert(1)&lt;/SCRIPT>")},
      {"BNUSERID=bob&BNPASSWORD=right&formpostedstr=" + link, PostedPage(linkShown)},
      {"BNUSERID=bob&BNPASSWORD=right&formpostedstr=<b>Thanks</b><br><a+href=\"../index.htm\">"
       "back</a>",
       PostedPage("<b>Thanks</b><br><a href=\"../index.htm\">back</a>")},
      {"BXRCHECKNAME=BOB<br/>&BNUSERID=x&invaliduserstr=<b+onclick=\"alert(1)\">Who?</b>",
       kHeader + BeginPage("UNKNOWN REQUEST") + "&lt;b onclick=\"alert(1)\">Who?</b>" + kEndPage},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Post("base=site1&" + c.body, {{"REMOTE_USER", "ann"}}).output, c.page) << c.body;
  }
  // The cannot-post message.
  std::filesystem::remove_all(UpdateFolder());
  Write("site1/BN_HTML_UPDATE", "not a folder");
  const cgitest::Run run =
      Post("base=site1&BNUSERID=bob&BNPASSWORD=right&cannotpoststr=<font+color=\"red\">No</font>" +
           script);
  EXPECT_TRUE(run.output.starts_with(kHeader + BeginPage("Posted") +
                                     "<font color=\"red\">No</font>" + shown + " <font size=5>"))
      << run.output;
}

TEST_F(FormpostTest, UnknownMethods) {
  const std::string expected = Crlf("Expected \"POST\" or \"GET\"\n<br>") + kEndPage;
  EXPECT_EQ(Run({{"REQUEST_METHOD", "PUT"}, {"QUERY_STRING", "base=site1&BNUSERID=x"}}).output,
            kHeader + BeginPage("Unknown REQUEST_METHOD") +
                Crlf("Unknown REQUEST_METHOD: \"PUT\"\n<br>") + expected);
  EXPECT_EQ(Run({{"QUERY_STRING", "base=site1"}}).output,
            kHeader + BeginPage("Unknown REQUEST_METHOD") +
                Crlf("REQUEST_METHOD variable not found\n<br>") + expected);
  EXPECT_EQ(Run({{"REQUEST_METHOD", "<i>get</i>"}}).output,
            kHeader + BeginPage("Unknown REQUEST_METHOD") +
                Crlf("Unknown REQUEST_METHOD: \"<i>get</i>\"\n<br>") + expected);
}

// A path as the built program names it. The Windows program under the emulator sees this file
// system's root as drive Z: and writes backslashes.
std::string ProgramSidePath(const std::filesystem::path& path) {
  if (!cgitest::UnderEmulator()) return path.string();
  std::string text = "Z:" + path.string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

TEST_F(FormpostTest, DebugBlockMasksSecretsAndEscapesValues) {
  Write("site1/debug", "");
  const std::string query = "base=site1&BNUSERID=bob&BNPASSWORD=hunter2";
  const Environment environment = {{"REQUEST_METHOD", "GET"},
                                   {"QUERY_STRING", query},
                                   {"SERVER_NAME", "localhost"},
                                   {"HTTP_AUTHORIZATION", "Basic YWxhZGRpbjpvcGVu"},
                                   {"HTTP_REFERER", "http://u:pass1@example.org/form"},
                                   {"HTTP_X_DB_PWD", "hunter3"},
                                   {"HTTP_X_NOTE", "<img src=x onerror=alert('1')>"}};
  const cgitest::Run run = Run(environment);
  // Windows' command line quotes the program's path; the trace shows the quotes escaped.
  const std::string program = ProgramSidePath(cgitest::ProgramPath("formpost"));
  std::string commandLine = cgitest::UnderEmulator() ? "&quot;" + program + "&quot;" : program;
  if (cgitest::UnderWrapper()) {
    // A responder shows its own command line: the program started with its socket.
    const std::size_t start = run.output.find("Command line: ") + 14;
    const std::string shown = run.output.substr(start, run.output.find("<br>", start) - start);
    ASSERT_TRUE(shown.starts_with(commandLine + " --fastcgi ")) << shown;
    commandLine = shown;
  }
  const std::string separator = cgitest::UnderEmulator() ? "\\" : "/";
  const std::string siteText = ProgramSidePath(root_.path()) + separator + "site1" + separator;
  const std::string head = kHeader + BeginPage("Posted") +
                           Crlf("Command line: " + commandLine + "<br>\n" +
                                "Output path: " + siteText + separator + "BN_HTML_UPDATE<br>\n");
  const std::string tail = kFormPosted + kEndPage;
  ASSERT_TRUE(run.output.starts_with(head) && run.output.ends_with(tail)) << run.output;
  const std::string dump =
      run.output.substr(head.size(), run.output.size() - head.size() - tail.size());
  const std::string expectedDump = Crlf(
      "REQUEST_METHOD=GET<br>\n"
      "QUERY_STRING=base=site1&amp;BNUSERID=bob&amp;BNPASSWORD=********<br>\n"
      "SERVER_NAME=localhost<br>\n"
      "HTTP_AUTHORIZATION=********<br>\n"
      "HTTP_REFERER=http://u:********@example.org/form<br>\n"
      "HTTP_X_DB_PWD=********<br>\n"
      "HTTP_X_NOTE=&lt;img src=x onerror=alert(&#39;1&#39;)&gt;<br>\n");
  // Under the emulator the environment also holds the variables it adds, in an order of its own.
  EXPECT_EQ(
      cgitest::UnderEmulator() ? cgitest::CallsOwnVariables(dump, "<br>\r\n", environment) : dump,
      expectedDump);
  EXPECT_EQ(run.output.find("hunter2"), std::string::npos);
  EXPECT_EQ(run.output.find("YWxh"), std::string::npos);
  EXPECT_EQ(run.output.find("hunter3"), std::string::npos);
}

TEST_F(FormpostTest, DebugBlockEscapesTheCommandLineAndAFolderNamedLikeATag) {
  if (cgitest::UnderEmulator()) GTEST_SKIP() << "'<' and '>' are not allowed in Windows names";
  Write("<b>/debug", "");
  const cgitest::Run run = Run(cgitest::GetRequest("base=%3Cb%3E"), {}, {"<i>\"x\"&"});
  const std::string program = cgitest::ProgramPath("formpost").string();
  EXPECT_TRUE(run.output.starts_with(
      kHeader + BeginPage("Posted") +
      Crlf("Command line: " + program + " &lt;i&gt;&quot;x&quot;&amp;<br>\n" +
           "Output path: " + root_.path().string() + "/&lt;b&gt;//BN_HTML_UPDATE<br>\n")))
      << run.output;
  EXPECT_EQ(run.output.find("<b>"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("<i>"), std::string::npos) << run.output;
}

TEST_F(FormpostTest, UpdateFolderThatIsAPlainFile) {
  Write("site1/BN_HTML_UPDATE", "not a folder");
  const cgitest::Run run = Post("base=site1&BNUSERID=bob");
  const std::smatch found = [&] {
    std::smatch m;
    std::regex_search(run.output, m, std::regex(" - Path not found! rc (\\d+)</font>"));
    return m;
  }();
  ASSERT_FALSE(found.empty()) << run.output;
  // Not a folder: ENOTDIR on POSIX, ERROR_DIRECTORY from the Windows build.
  EXPECT_EQ(found[1].str(), cgitest::UnderEmulator() ? "267" : "20");
  EXPECT_EQ(run.output, PostedPage(kCannotPost + " <font size=5> - Path not found! rc " +
                                   found[1].str() + "</font>"));
  EXPECT_EQ(cgitest::ReadFile(UpdateFolder()), "not a folder");
  // Nothing else was written beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Site()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(FormpostTest, ReadOnlyUpdateFolderForAnUnprivilegedUser) {
  if (cgitest::UnderEmulator() || !std::filesystem::exists("/usr/bin/setpriv")) {
    GTEST_SKIP() << "needs setpriv to run the program as an unprivileged user";
  }
  namespace fs = std::filesystem;
  fs::create_directories(UpdateFolder());
  for (const fs::path& folder : {root_.path(), Site(), UpdateFolder()}) {
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  }
  cgitest::Call call;
  call.program = "/usr/bin/setpriv";
  call.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups",
                    cgitest::ProgramPath("formpost").string()};
  call.workingDirectory = root_.path();
  call.input = "base=site1&BNUSERID=bob";
  call.environment = cgitest::PostRequest(call.input);
  const cgitest::Run run = cgitest::RunProgram(call);
  if (run.status != 0 && run.output.empty()) GTEST_SKIP() << "setpriv refused: " << run.errors;
  EXPECT_EQ(run.output, PostedPage(kCannotPost + " <font size=5> - Path not found! rc 13</font>"));
  EXPECT_TRUE(PostedFiles().empty());
}

TEST_F(FormpostTest, SettingsDecideTheFormsAndTheirErrorsStopThePost) {
  Write("custom.ini", "HashSuffix=QZ\nPasswordHashMultiplier=0x1F\n");
  const std::string settingsPath = (root_.path() / "custom.ini").string();
  formpost::FormpostSettings custom;
  custom.hashSuffix = u"QZ";
  custom.hash.multiplier = 31;
  const std::string salted = Utf8(formpost::Passwords(custom).SaltedHash(u"pw"));
  ASSERT_NE(salted, Utf8(DefaultPasswords().SaltedHash(u"pw")));

  EXPECT_EQ(
      Post("base=site1&BNUSERID=bob&BNPASSWORD=pw", {{"FORMPOST_SETTINGS", settingsPath}}).output,
      PostedPage(kFormPosted));
  ASSERT_EQ(PostedFiles().size(), 1u);
  EXPECT_EQ(PostedFiles()[0].second,
            PostedFile({"base=\"site1\"", "BNUSERID=\"bob\"", "BNPASSWORD=\"" + salted + "\""}));

  const std::pair<std::string, std::string> errors[] = {
      {"CipherKeyText=short\n", "CipherKeyText"},
      {"HashSuffix=bn\n", "HashSuffix"},
      {"PasswordHashOffset=-1\n", "PasswordHashOffset"},
      {"CipherTables=missing.txt\n", "CipherTables file"},
      {"Secret=do not show\n", "Secret"},
  };
  for (const auto& [text, named] : errors) {
    Write("custom.ini", text);
    EXPECT_EQ(Post("base=site1&BNUSERID=bob", {{"FORMPOST_SETTINGS", settingsPath}}).output,
              kHeader + BeginPage("Settings error") + Crlf("Settings error: " + named + "\n<br>") +
                  kEndPage);
  }
  EXPECT_EQ(
      Post("base=site1&BNUSERID=bob", {{"FORMPOST_SETTINGS", settingsPath + ".absent"}}).output,
      kHeader + BeginPage("Settings error") + Crlf("Settings error: settings file\n<br>") +
          kEndPage);
  EXPECT_EQ(PostedFiles().size(), 1u);
}

}  // namespace
}  // namespace formposttest

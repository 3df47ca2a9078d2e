// pageserve run as a web server runs it, whole responses compared byte for byte. The program's
// own text leaves with CR LF line ends; the page file's bytes leave exactly as stored.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/cgi/harness/harness.h"

namespace {

using cgitest::Crlf;
using Environment = std::vector<std::pair<std::string, std::string>>;
using namespace std::string_literals;

const std::string kHeader = Crlf("Content-type: text/html; charset=UTF-8\n\n");
const std::string kEndPage = Crlf("</body>\n</html>\n");

std::string BeginPage(std::string_view title) {
  return Crlf(
      "<html>\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
      "charset=UTF-8\"><title>" +
      std::string(title) + "</title></head><p>\n<body>\n");
}

// The echo script for the given script lines (one "name=\"value\"\n" per field).
std::string EchoScript(std::string_view lines) {
  return Crlf("<script language=JavaScript>\n" + std::string(lines) + "</script>\n");
}

// Folder texts and error numbers as the platform of the built program gives them (the Windows
// build runs under the emulator).
bool BuiltForWindows() { return cgitest::UnderEmulator(); }
std::string Separator() { return BuiltForWindows() ? "\\" : "/"; }
int AccessDeniedCode() { return BuiltForWindows() ? 5 : 13; }
int FolderOpenedAsFileCode() { return BuiltForWindows() ? 5 : 21; }
// A folder name holding a CR: POSIX looks for it and finds none; Windows refuses such a name.
int LineEndInNameCode() { return BuiltForWindows() ? 123 : 2; }

std::string OpenFailure(std::string_view shownName, std::string_view baseDir, int code) {
  return Crlf("<br>Unable to open file:" + std::string(shownName) +
              "<br>  BaseDir: " + std::string(baseDir) + "<br>Errorcode " + std::to_string(code));
}

// A site "site1" in the working directory whose htmlpath names the folder "html".
class PageserveTest : public testing::Test {
 protected:
  void SetUp() override {
    Write("site1/htmlpath", cgitest::Utf16Le(u"html"));
    Write("html/page.htm", kPage);
    Write("html/BNUSERID.OPT",
          "\xEF\xBB\xBF"
          "JSMITH[extra]\r\nADMIN\r\n");
    Write("html/sub/Colors.opt",
          "\xEF\xBB\xBF"
          "17$Dark red$Paint\r\nGreen\n");
  }

  void Write(const std::string& name, std::string_view bytes) {
    cgitest::WriteFile(root_.path() / name, bytes);
  }

  std::string Serve(Environment environment, std::string input = {}) {
    cgitest::Call call;
    call.program = "pageserve";
    call.workingDirectory = root_.path();
    call.environment = std::move(environment);
    call.input = std::move(input);
    const cgitest::Run run = cgitest::RunProgram(call);
    EXPECT_EQ(run.status, 0) << run.errors;
    return run.output;
  }
  std::string Get(std::string_view query, Environment extra = {}) {
    return Serve(cgitest::GetRequest(query, std::move(extra)));
  }

  // A page with a byte-order mark, both line-end styles, a group of two directives (the user
  // list and an object list in a subfolder named with a backslash) and a NUL that ends it.
  static constexpr std::string_view kPageText =
      "\xEF\xBB\xBF<html><body>\r\n<select name=u>\r\n<$$EXPANDFILE:BNUSERID.OPT$$>\r\n"
      "<$$EXPANDFILE:sub\\Colors.opt$$>\r\n</select>\n<p>end\0never sent";
  const std::string kPage{kPageText.data(), kPageText.size()};

  // What the page above becomes.
  const std::string kExpandedPage =
      "\xEF\xBB\xBF<html><body>\r\n<select name=u>\r\n" +
      Crlf(
          "<option id=\"JSMITH\" value=\"JSMITH[extra]\" >JSMITH\n"
          "<option id=\"ADMIN\" value=\"ADMIN\" >ADMIN\n") +
      "\r\n" +
      Crlf(
          "<option id=\"\" value=\"\">Colors"
          "<option id=\"Dark_red\" value=\"Dark red[Paint-ID:17]\" >&nbsp;&nbsp;&nbsp;&nbsp;"
          "Dark red\n"
          "<option id=\"Green\" value=\"Green[Paint-ID:17]\">&nbsp;&nbsp;&nbsp;&nbsp;Green\n") +
      "\r\n</select>\n<p>end";

  cgitest::TempFolder root_;
};

TEST_F(PageserveTest, ServesThePageBetweenEchoAndPrefillScripts) {
  const std::string query =
      "base=site1&filename=page.htm&$$INPUTFIELDNAME1=who&$$INPUTFIELDVALUE1=Ann+O'Neil";
  const std::string expected =
      kHeader +
      EchoScript(
          "base=\"site1\"\nfilename=\"page\\x2Ehtm\"\n$$INPUTFIELDNAME1=\"who\"\n"
          "$$INPUTFIELDVALUE1=\"Ann\\x20O\\x27Neil\"\n") +
      kExpandedPage +
      Crlf(
          "<script Language=\"JavaScript\">\n  setvalue(\"who\",\"Ann\\x20O\\x27Neil\");\n"
          "</script>\n") +
      kEndPage;
  EXPECT_EQ(Get(query), expected);
  EXPECT_EQ(Serve(cgitest::PostRequest(query), query), expected);
}

TEST_F(PageserveTest, DebugMarkerAddsADiagnosticPageWithSecretsMasked) {
  Write("site1/debug", "");
  const Environment environment = cgitest::GetRequest("base=site1&filename=page.htm",
                                                      {{"HTTP_AUTHORIZATION", "Basic c2VjcmV0"}});
  const std::string output = Serve(environment);

  const std::string environmentLines =
      "REQUEST_METHOD=GET<br>\n"
      "QUERY_STRING=base=site1&amp;filename=page.htm<br>\n"
      "SERVER_NAME=localhost<br>\n"
      "HTTP_AUTHORIZATION=********<br>\n";
  const std::string start = kHeader + BeginPage("test");
  const std::string end = EchoScript("base=\"site1\"\nfilename=\"page\\x2Ehtm\"\n") +
                          Crlf("FileName: page.htm<br>\n") + kExpandedPage + kEndPage;
  if (cgitest::UnderEmulator()) {
    // The emulator adds variables of its own and shows other folder texts.
    EXPECT_TRUE(output.starts_with(start)) << output;
    EXPECT_TRUE(output.ends_with(end)) << output;
    EXPECT_EQ(output.find("c2VjcmV0"), std::string::npos);
    return;
  }
  EXPECT_EQ(output, start +
                        Crlf(environmentLines +
                             "<br>\nSecurityPath: " + (root_.path() / "site1/").string() +
                             "<br>\nHtmlDir: html/<br>\n</body>\n</html>\n\n\n") +
                        end);
}

TEST_F(PageserveTest, TraceEscapesEveryValue) {
  Write("site1/debug", "");
  Write("site1/htmlpath", cgitest::Utf16Le(u"html\"<i>"));
  const std::string output = Get("base=site1&filename=<img src=x onerror=alert(1)>",
                                 {{"HTTP_X_NOTE", "<script>alert('2')</script>"}});
  for (const std::string& line : {
           "QUERY_STRING=base=site1&amp;filename=&lt;img src=x onerror=alert(1)&gt;<br>\n"s,
           "HTTP_X_NOTE=&lt;script&gt;alert(&#39;2&#39;)&lt;/script&gt;<br>\n"s,
           "HtmlDir: html&quot;&lt;i&gt;" + Separator() + "<br>\n",
           "FileName: &lt;img src=x onerror=alert(1)&gt;<br>\n"s,
       }) {
    EXPECT_NE(output.find(Crlf(line)), std::string::npos) << line << output;
  }
  EXPECT_EQ(output.find("<img"), std::string::npos) << output;
  EXPECT_EQ(output.find("<script>"), std::string::npos) << output;
}

TEST_F(PageserveTest, TraceEscapesASiteFolderNamedLikeATag) {
  if (BuiltForWindows()) GTEST_SKIP() << "'<' and '>' are not allowed in Windows names";
  Write("<b>/debug", "");
  const std::string output = Get("base=%3Cb%3E&filename=page.htm");
  EXPECT_NE(output.find(Crlf("SecurityPath: " + root_.path().string() + "/&lt;b&gt;/<br>\n")),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("<b>"), std::string::npos) << output;
}

TEST_F(PageserveTest, OnlyPageFilesAreServed) {
  // The same files in the HTML folder and, for a site without htmlpath, in the working
  // directory, where page names are then looked up.
  const std::string kSecret = "SECRET";
  for (const std::string folder : {"html/", ""}) {
    for (const char* name : {"formpost.ini", "sitefind.ini", "Passwrd", "validusers.txt",
                             "BRENNICOR.SEC", "htmlpath", "BNUSERID.OPT", "x.ini", "c.htm.ini"}) {
      Write(folder + name, kSecret);
    }
    Write(folder + "a.HTM", "page a");
    Write(folder + "b.Html", "page b");
    Write(folder + "c.htm", "page c");
    std::filesystem::create_directories(root_.path() / folder / "y.htm");
  }
  const std::string kRefused = "Errorcode " + std::to_string(AccessDeniedCode());
  const std::string kFolder = "Errorcode " + std::to_string(FolderOpenedAsFileCode());
  const struct {
    std::string field;  // as sent in the query
    std::string shown;  // what the page shows in its place
  } cases[] = {
      {"formpost.ini", kRefused},
      {"sitefind.ini", kRefused},
      {"Passwrd", kRefused},
      {"validusers.txt", kRefused},
      {"BRENNICOR.SEC", kRefused},
      {"htmlpath", kRefused},
      {"BNUSERID.OPT", kRefused},
      // Windows strips a trailing dot or blank, so these would open x.ini and c.htm there.
      {"x.ini.", kRefused},
      {"x.ini%20", kRefused},
      {"c.htm.", kRefused},
      {"c.htm%20", kRefused},
      {"c.htm/", kRefused},
      {"c.htm%5C", kRefused},
      // A NUL ends the field: the name is c.htm, or x.ini.
      {"c.htm%00.ini", "page c"},
      {"x.ini%00.htm", kRefused},
      {"a.HTM", "page a"},
      {"b.Html", "page b"},
      {"y.htm", kFolder},
  };
  for (const bool withHtmlpath : {true, false}) {
    if (!withHtmlpath) std::filesystem::remove(root_.path() / "site1/htmlpath");
    const std::string baseDir = withHtmlpath ? "html" + Separator() : "";
    for (const auto& c : cases) {
      const std::string output = Get("base=site1&filename=" + c.field);
      const std::string expected = c.shown.starts_with("Errorcode")
                                       ? Crlf("<br>  BaseDir: " + baseDir + "<br>" + c.shown)
                                       : c.shown;
      EXPECT_NE(output.find(expected + kEndPage), std::string::npos)
          << c.field << (withHtmlpath ? "" : " without htmlpath") << "\n"
          << output;
      EXPECT_EQ(output.find(kSecret), std::string::npos) << c.field;
    }
  }
}

TEST_F(PageserveTest, ServerNotCertifiedIsAnsweredBeforeTheMethodIsLookedAt) {
  // A method other than GET and POST reads no fields, so its site folder is the working
  // directory: both folders refuse the server.
  Write("site1/BRENNICOR.SEC", "SERVER=OTHERHOST;");
  Write("BRENNICOR.SEC", "SERVER=OTHERHOST;");
  for (const char* method : {"GET", "M-SEARCH"}) {
    EXPECT_EQ(Get("base=site1&filename=page.htm", {{"REQUEST_METHOD", method}}),
              kHeader + BeginPage("Server not certified") +
                  Crlf("The requesting server is not certified.\nServer name:LOCALHOST") + kEndPage)
        << method;
  }
}

TEST_F(PageserveTest, AllowListAndValidUsersAreReadFromTheSiteFolderNamedByBase) {
  // The working directory refuses the server and maps the login otherwise; only the site
  // folder's files count.
  Write("BRENNICOR.SEC", "SERVER=OTHERHOST;");
  Write("validusers.txt", "domain\\jsmith\tWrong John\r\n");
  Write("site1/BRENNICOR.SEC", "SERVER=LOCALHOST;");
  Write("site1/validusers.txt", "DOMAIN\\JSMITH\tJohn \"J\" Smith\r\n");
  EXPECT_EQ(Get("base=site1&filename=page.htm", {{"REMOTE_USER", "domain\\jsmith"}}),
            kHeader +
                EchoScript("base=\"site1\"\nfilename=\"page\\x2Ehtm\"\n"
                           "REMOTE_USER=\"John \\\"J\\\" Smith\";\n") +
                kExpandedPage + kEndPage);
}

TEST_F(PageserveTest, AZeroInASiteUserNameIsLeftOutAlone) {
  Write("site1/validusers.txt",
        cgitest::Utf16Le(std::u16string(u"DOMAIN\\JSMITH\tJo\0hn Smith\r\n", 27)));
  const std::string page = Get("base=site1&filename=page.htm", {{"REMOTE_USER", "domain\\jsmith"}});
  EXPECT_EQ(page.find('\0'), std::string::npos);
  EXPECT_EQ(page, kHeader +
                      EchoScript("base=\"site1\"\nfilename=\"page\\x2Ehtm\"\n"
                                 "REMOTE_USER=\"John Smith\";\n") +
                      kExpandedPage + kEndPage);
}

TEST_F(PageserveTest, PageThatCannotBeOpenedIsFollowedByThePrefillScript) {
  EXPECT_EQ(Get("base=site1&filename=gone.htm&$$INPUTFIELDNAME1=a&$$INPUTFIELDVALUE1=1"),
            kHeader +
                EchoScript("base=\"site1\"\nfilename=\"gone\\x2Ehtm\"\n"
                           "$$INPUTFIELDNAME1=\"a\"\n$$INPUTFIELDVALUE1=\"1\"\n") +
                OpenFailure("gone\\x2Ehtm", "html" + Separator(), 2) +
                Crlf("<script Language=\"JavaScript\">\n  setvalue(\"a\",\"1\");\n</script>\n") +
                kEndPage);
}

TEST_F(PageserveTest, UnknownMethodPageNamesTheEscapedMethod) {
  const struct {
    const char* method;  // nullptr: REQUEST_METHOD not set
    std::string line;
  } cases[] = {
      {"HEAD", "Unknown REQUEST_METHOD: \"HEAD\"\n<br>"},
      {"M-SEARCH", "Unknown REQUEST_METHOD: \"M\\x2DSEARCH\"\n<br>"},
      {nullptr, "REQUEST_METHOD variable not found\n<br>"},
  };
  for (const auto& c : cases) {
    Environment environment = {{"QUERY_STRING", "base=site1&filename=page.htm"},
                               {"SERVER_NAME", "localhost"}};
    if (c.method) environment.emplace_back("REQUEST_METHOD", c.method);
    EXPECT_EQ(Serve(environment), kHeader + BeginPage("Unknown REQUEST_METHOD") +
                                      Crlf(c.line + "Expected \"POST\" or \"GET\"\n<br>") +
                                      kEndPage)
        << (c.method ? c.method : "(not set)");
  }
}

TEST_F(PageserveTest, FileNameFieldIsConfinedToTheHtmlFolder) {
  Write("html/__/secret.htm", "dots made underscores");
  const int kAccessDenied = AccessDeniedCode();
  const std::string htmlDir = "html" + Separator();
  const struct {
    std::string field;      // as sent in the query
    std::string shownName;  // the name as the echo script and the error lines show it
    std::string body;       // what stands between the echo script and the closing tags
  } cases[] = {
      {"..%5Csecret.htm", "\\x5F\\x5F\\x5Csecret\\x2Ehtm", "dots made underscores"},
      {"../secret.htm", "\\x5F\\x5F\\x2Fsecret\\x2Ehtm", "dots made underscores"},
      {"", "", OpenFailure("", htmlDir, kAccessDenied)},
      {"%2Fetc%2Fpasswd", "\\x2Fetc\\x2Fpasswd",
       OpenFailure("\\x2Fetc\\x2Fpasswd", htmlDir, kAccessDenied)},
      {"%5Chtml%5Cpage.htm", "\\x5Chtml\\x5Cpage\\x2Ehtm",
       OpenFailure("\\x5Chtml\\x5Cpage\\x2Ehtm", htmlDir, kAccessDenied)},
      {"C%3A%5Cpage.htm", "C\\x3A\\x5Cpage\\x2Ehtm",
       OpenFailure("C\\x3A\\x5Cpage\\x2Ehtm", htmlDir, kAccessDenied)},
      {"page.htm%3Astream", "page\\x2Ehtm\\x3Astream",
       OpenFailure("page\\x2Ehtm\\x3Astream", htmlDir, kAccessDenied)},
  };
  for (const auto& c : cases) {
    // The echo script shows the field as sent (after decoding), before the dots are replaced.
    std::string echoed = c.shownName;
    if (c.field.starts_with("..")) echoed.replace(0, 8, "\\x2E\\x2E");
    EXPECT_EQ(
        Get("base=site1&filename=" + c.field),
        kHeader + EchoScript("base=\"site1\"\nfilename=\"" + echoed + "\"\n") + c.body + kEndPage)
        << c.field;
  }
}

TEST_F(PageserveTest, MissingFileNameFieldEndsWithTheFilenameMissingFrame) {
  EXPECT_EQ(Get("base=site1&$$INPUTFIELDVALUE1=x"),
            kHeader + EchoScript("base=\"site1\"\n$$INPUTFIELDVALUE1=\"x\"\n") +
                BeginPage("Filename missing!!") + kEndPage);
}

TEST_F(PageserveTest, HtmlpathTextIsTakenAsRead) {
  Write("page.htm", "page of the working directory");
  const struct {
    const char* what;
    std::string htmlpathFile;  // empty: no htmlpath file
    std::string body;
  } cases[] = {
      {"trailing slash", cgitest::Utf16Le(u"html/"), kExpandedPage},
      {"trailing backslash", cgitest::Utf16Le(u"html\\"), kExpandedPage},
      {"line end kept, separator after it", cgitest::Utf16Le(u"html\r\n"),
       OpenFailure("page\\x2Ehtm", "html\r\n" + Separator(), LineEndInNameCode())},
      {"no htmlpath: the working directory", "", "page of the working directory"},
      {"nothing after the mark", cgitest::Utf16Le(u""), "page of the working directory"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(root_.path() / "site1/htmlpath");
    if (!c.htmlpathFile.empty()) Write("site1/htmlpath", c.htmlpathFile);
    EXPECT_EQ(
        Get("base=site1&filename=page.htm"),
        kHeader + EchoScript("base=\"site1\"\nfilename=\"page\\x2Ehtm\"\n") + c.body + kEndPage)
        << c.what;
  }
}

}  // namespace

// sitefind run as the web server runs it: exact response bytes for the request intake, the
// guards, the search words, the choice of search root and the hit lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/cgi/harness/harness.h"

namespace {

namespace fs = std::filesystem;
using Env = std::vector<std::pair<std::string, std::string>>;

// Callers pass title and body with plain \n line ends, because the whole page goes through Crlf
// here in one go. Nothing is escaped, so expected text must come in already in its escaped form.
std::string Frame(const std::string& title, const std::string& body) {
  return cgitest::Crlf("Content-type: text/html\n\n<HTML>\n<HEAD><TITLE>" + title +
                       "</TITLE></HEAD><p>\n<BODY>\n" + body + "</BODY>\n</HTML>\n");
}

std::string SearchPage(const std::string& body) { return Frame("Search result", body); }

// The display text is used twice, in the heading and after the count. With hits, the page has no
// line end after it, so the closing body tag follows directly; the no-hits text does end its line.
// The word "hits" stays plural for a count of 1.
std::string Results(const std::string& display, const std::string& lines, int hits) {
  std::string body = "<CENTER><H1>Search result</H1></CENTER><p>\nSearching for " + display +
                     " <p><UL>\n" + lines + "</UL>\n";
  body += hits == 0 ? "<B>No hits found</B> !!!\n"
                    : "Found <B>" + std::to_string(hits) + "</B> hits for " + display;
  return body;
}

// The text must bring its own closing anchor tag, because a page's description comes after that
// tag but on the same line. For the same reason a hit without a description passes just its title
// or file name and the tag.
std::string Line(const std::string& href, const std::string& target, const std::string& text) {
  return "<LI><A HREF=\"" + href + "\" TARGET=\"" + target + "\">" + text + "\n";
}

// The tests append the server name, which ends the body without a line end.
const std::string kNotCertified = "The requesting server is not certified.\nServer name:";

// Runs the program in the work folder of a temporary tree, while the pages to search mostly lie
// beside that folder. GoogleTest builds a new fixture for each test, so files written by one test
// don't reach the next. Tests lay out files with Page and Settings, send a request with Get or
// Call and compare the returned page with one put together by the helpers above.
class Sitefind : public ::testing::Test {
 protected:
  // The body can already use temp_, although it is declared last, because members are constructed
  // before the constructor's body runs.
  Sitefind() { fs::create_directories(work()); }

  fs::path work() const { return temp_.path() / "work"; }
  const fs::path& top() const { return temp_.path(); }
  // A folder of the temporary tree, as a path text.
  std::string At(const std::string& relative) const { return (temp_.path() / relative).string(); }
  // The name is relative to the top of the tree, not to the working directory: a page meant for
  // the latter needs the prefix "work/".
  void Page(const std::string& relative, const std::string& bytes) const {
    cgitest::WriteFile(temp_.path() / relative, bytes);
  }
  // A settings file, named by SITEFIND_SETTINGS in the environment it returns.
  Env Settings(const std::string& text) const {
    // There is one settings file per test, and each call overwrites it. An environment returned
    // earlier therefore points at the newest text, so a request must run before the next call to
    // Settings.
    cgitest::WriteFile(temp_.path() / "sitefind.ini", text);
    return {{"SITEFIND_SETTINGS", At("sitefind.ini")}};
  }

  // Just the output is handed back. A test that also needs the exit status or the error text has
  // to use RunProgram itself, as the memory limit test does.
  std::string Call(Env environment, const std::string& input = "") const {
    return cgitest::RunProgram({"sitefind", work(), std::move(environment), input, {}}).output;
  }
  std::string Get(const std::string& query, Env extra = {}) const {
    return Call(cgitest::GetRequest(query, std::move(extra)));
  }

 private:
  cgitest::TempFolder temp_;
};

// The search runs over an empty folder, so the page depends on nothing but how the request text is
// decoded, split into words, folded and escaped.
TEST_F(Sitefind, RequestTextBecomesTheShownWords) {
  fs::create_directories(At("empty"));
  struct Case {
    std::string query, display;
  };
  // A broken escape at the end is dropped: "100%" shows 100 and "a%4" shows A. Runs of blanks make
  // no empty words, the first of two searchstring fields counts, and the joining word is shown as
  // sent, with "or" when none was sent. Folding works byte by byte: E9 becomes C9, while the pair
  // C3 A9 stays as it is.
  const Case cases[] = {
      {"searchstring=caf%E9", "<B>CAF\xC9</B>"},  // one byte, folded; no UTF-8 reading
      {"searchstring=caf%C3%A9", "<B>CAF\xC3\xA9</B>"},
      {"searchstring=100%", "<B>100</B>"},
      {"searchstring=a%4", "<B>A</B>"},
      {"searchstring=cat%20dog", "<B>CAT</B> or <B>DOG</B>"},
      {"searchstring=+cat++dog+", "<B>CAT</B> or <B>DOG</B>"},
      {"searchstring=a+b&search=AND", "<B>A</B> AND <B>B</B>"},
      {"search=and&searchstring=a+b", "<B>A</B> and <B>B</B>"},
      {"searchstring=x&searchstring=y", "<B>X</B>"},
      {"searchstring=%3Cscript%3Ealert(1)%3C/script%3E",
       "<B>&lt;SCRIPT&gt;ALERT(1)&lt;/SCRIPT&gt;</B>"},
      {"searchstring=a+b&search=%22%3E%3Ci%3E", "<B>A</B> &quot;&gt;&lt;i&gt; <B>B</B>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Get(c.query, {{"DOCUMENT_ROOT", At("empty")}}), SearchPage(Results(c.display, "", 0)))
        << c.query;
  }
}

// A string of blanks, whether sent as plus signs or as %20, counts as no words at all, just like
// an empty or absent field. The answer then has neither the result heading nor a hit count.
TEST_F(Sitefind, WithoutWordsNoListIsOpened) {
  for (const std::string query :
       {"", "searchstring=", "searchstring=+++", "searchstring=%20+", "search=and&base=x"}) {
    EXPECT_EQ(Get(query), SearchPage("no search parameters entered")) << query;
  }
}

// The method is compared with its case, so "get" is as unknown as POST.
TEST_F(Sitefind, OnlyGetIsSearchedAndOnlyAfterTheAllowList) {
  const std::string unknown = Frame("UNKNOWN REQUEST", "UNKNOWN request BMS ERROR 0xFFFFFFFF.\n");
  EXPECT_EQ(Call(cgitest::PostRequest("searchstring=cat&x=1"), "searchstring=cat&x=1"), unknown);
  EXPECT_EQ(Get("searchstring=cat", {{"REQUEST_METHOD", "get"}}), unknown);

  // The refusing list is written after the first two requests, which would otherwise get the
  // refusal too. The same POST now gets the refusal in place of the unknown-request page, which
  // proves that the list is consulted before the method.
  cgitest::WriteFile(work() / "BRENNICOR.SEC", "SERVER=OTHER;");
  EXPECT_EQ(Call(cgitest::PostRequest("searchstring=cat&x=1"), "searchstring=cat&x=1"),
            Frame("Server not certified", kNotCertified + "LOCALHOST"));
}

TEST_F(Sitefind, AllowListIsReadAsBytes) {
  struct Case {
    std::string list, server;
    bool allowed;
  };
  // An entry matches without regard to case and needs its closing semicolon: that is why WEBHOST1
  // without one refuses, and why "SERVER=WEBHOST1;" doesn't admit webhost12. The UTF-16 list
  // refuses because every second byte of its ASCII text is zero, which ends the text early. The
  // explicit length 10 keeps the leading zero byte, at which a plain literal would end.
  const Case cases[] = {
      {"SERVER=WEB+HOST;", "web+host", true},  // no UTF-7 reading
      {"x\r\nserver=webhost1;\r\n", "WebHost1", true},
      {cgitest::Utf16Le(u"SERVER=LOCALHOST;"), "localhost", false},
      {std::string("\0SERVER=A;", 10), "a", false},  // the text ends at its first zero byte
      {"SERVER=WEBHOST1", "webhost1", false},
      {"SERVER=WEBHOST1;", "webhost12", false},
  };
  for (const Case& c : cases) {
    cgitest::WriteFile(work() / "site1" / "BRENNICOR.SEC", c.list);
    std::string server = c.server;
    // The refusal page shows the name in upper case. Folding a to z by hand keeps the expected
    // text independent of the locale.
    std::transform(server.begin(), server.end(), server.begin(),
                   [](char ch) { return ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch; });
    EXPECT_EQ(Get("base=site1", {{"SERVER_NAME", c.server}}),
              c.allowed ? SearchPage("no search parameters entered")
                        : Frame("Server not certified", kNotCertified + server))
        << c.server;
  }
  // The list from the last case, "SERVER=WEBHOST1;", is still in place here. Without SERVER_NAME
  // the request is refused and the page shows "(null)" for the name.
  EXPECT_EQ(Call({{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "base=site1"}}),
            Frame("Server not certified", kNotCertified + "(null)"));
}

TEST_F(Sitefind, SiteFolderComesFromTheScriptPath) {
  // /site/scripts/find.exe with base sales: the allow-list of scripts/sales guards the request.
  cgitest::WriteFile(work() / "scripts" / "sales" / "BRENNICOR.SEC", "SERVER=OTHER;");
  EXPECT_EQ(Get("base=sales", {{"SCRIPT_NAME", "/site/scripts/find.exe"}}),
            Frame("Server not certified", kNotCertified + "LOCALHOST"));
  // With a single folder in the script path, scripts/sales isn't taken as the site folder, so its
  // refusing list has no effect and the request gets past the guard.
  EXPECT_EQ(Get("base=sales", {{"SCRIPT_NAME", "/scripts/find.exe"}}),
            SearchPage("no search parameters entered"));
}

// Every folder and file below the folder, as relative path texts.
std::vector<std::string> EntriesBelow(const fs::path& top) {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    entries.push_back(entry.path().lexically_relative(top).string());
  }
  // Directory iteration has no specified order, so two snapshots of the same tree compare equal
  // only once sorted.
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST_F(Sitefind, NoRequestMakesAFolder) {
  // Two published sites: "site", and "sales" below the script folder. A base that names no
  // folder there takes the working-directory form, whose allow-list then guards the request.
  fs::create_directories(work() / "site");
  fs::create_directories(work() / "scripts" / "sales");
  cgitest::WriteFile(work() / "anon" / "BRENNICOR.SEC", "SERVER=OTHER;");
  cgitest::WriteFile(At("elsewhere") + "/BRENNICOR.SEC", "SERVER=OTHER;");
  // The snapshot comes after the setup and before the first request, and it covers the whole
  // temporary tree, so a folder made beside the working directory would show up as well.
  const std::vector<std::string> before = EntriesBelow(top());
  const std::string refused = Frame("Server not certified", kNotCertified + "LOCALHOST");
  const std::string answered = SearchPage("no search parameters entered");

  struct Case {
    std::string base, expected;
  };
  // The refusing lists tell which folder was used: "anon" must meet its list, while the absolute
  // path of elsewhere must not, so an answer there shows that the path wasn't taken as the site
  // folder. The code %5C sends a backslash, which could act as a separator.
  const Case cases[] = {
      {"site/debug", answered}, {"site%5Cdebug", answered},  {"sales%5Cdebug", answered},
      {"sales/new", answered},  {"anon", refused},  // scripts/anon is missing: the working
                                                    // directory's anon guards
      {"new%5Cnew", answered},  {At("elsewhere"), answered},  // an absolute base is never the site
                                                              // folder itself
      {At("new"), answered},
  };
  // The two script paths lead to different places for the site folder, so the bases are tried with
  // both.
  for (const std::string scriptName : {"/cgi-bin/sitefind", "/site/scripts/find.exe"}) {
    for (const Case& c : cases) {
      EXPECT_EQ(Get("base=" + c.base, {{"SCRIPT_NAME", scriptName}}), c.expected)
          << scriptName << " base=" << c.base;
    }
  }
  EXPECT_EQ(EntriesBelow(top()), before);
}

// The dump needs three things together: the debug field, an allow-list that admits the server, and
// AllowDebug=1. The first request has them all; the later two lack the setting, once by a 0 and
// once by naming no settings file, and must give the plain result page.
TEST_F(Sitefind, DebugDumpOnlyWhenAllowedAndMasked) {
  fs::create_directories(At("empty"));
  cgitest::WriteFile(work() / "BRENNICOR.SEC", "SERVER=WEBHOST1;");
  const std::string query = "debug=&searchstring=cat";
  const std::string results = Results("<B>CAT</B>", "", 0);

  Env allowed = cgitest::GetRequest(query, {{"SERVER_NAME", "webhost1"},
                                            {"HTTP_AUTHORIZATION", "Basic c2VjcmV0"},
                                            {"HTTP_X_DB_PWD", "hunter2"},
                                            {"HTTP_X_NOTE", "<img src=x onerror=alert('1')>"},
                                            {"DOCUMENT_ROOT", At("empty")}});
  const Env settings = Settings("AllowDebug=1\n");
  allowed.insert(allowed.end(), settings.begin(), settings.end());
  // Secrets masked, every value escaped for the page.
  const std::map<std::string, std::string> changed = {
      {"QUERY_STRING", "debug=&amp;searchstring=cat"},
      {"SERVER_NAME", "WEBHOST1"},
      {"HTTP_AUTHORIZATION", "********"},
      {"HTTP_X_DB_PWD", "********"},
      {"HTTP_X_NOTE", "&lt;img src=x onerror=alert(&#39;1&#39;)&gt;"}};
  // The expected dump follows the order of the variables as passed to the program, with
  // SITEFIND_SETTINGS last because it was appended last. Values not in the map must appear
  // unchanged.
  std::string dump;
  for (const auto& [name, value] : allowed) {
    const auto shown = changed.find(name);
    dump += name + "=" + (shown == changed.end() ? value : shown->second) + "\n";
  }
  const std::string output = Call(allowed);
  // The page is taken apart as head, dump and tail. The head is an empty search page up to its
  // closing body tag, and the tail is what the normal result page has after that same head.
  const std::string head = SearchPage("").substr(0, SearchPage("").find("</BODY>"));
  const std::string tail = SearchPage(results).substr(head.size());
  // This has to stop the test on a mismatch, because the length computed next would wrap around
  // for an output shorter than head and tail together.
  ASSERT_TRUE(output.starts_with(head) && output.ends_with(tail)) << output;
  const std::string shownDump =
      output.substr(head.size(), output.size() - head.size() - tail.size());
  // Under the emulator the environment also holds the variables it adds, in an order of its own.
  EXPECT_EQ(
      cgitest::UnderEmulator() ? cgitest::CallsOwnVariables(shownDump, "\r\n", allowed) : shownDump,
      cgitest::Crlf(dump));

  // The returned environment can be ignored: allowed already names this file, and the call
  // replaces its text.
  Settings("AllowDebug=0\n");
  EXPECT_EQ(Call(allowed), SearchPage(results));
  EXPECT_EQ(Get(query, {{"SERVER_NAME", "webhost1"}, {"DOCUMENT_ROOT", At("empty")}}),
            SearchPage(results));
}

// Without a DOCUMENT_ROOT field in the query, the root comes from the environment: DOCUMENT_ROOT,
// or PATH_TRANSLATED where that is absent, or the working directory when neither is set. The base
// field doesn't narrow the search, and the target and address fields have no effect.
TEST_F(Sitefind, SearchRootFromTheEnvironment) {
  Page("web/sales/Order.htm",
       "<html><title>Order process</title><meta name=\"description\" content=\"Overview\">cat");
  Page("work/local.htm", "<html>cat");
  // The title keeps its case, but the description is shown in upper case.
  const std::string order = "Order process</A><BR>OVERVIEW";
  const std::string web = At("web");

  struct Case {
    std::string query;
    Env environment;
    std::string line;
  };
  // A missing HTTP_HOST leaves the host part of the link empty, hence the three slashes. The page
  // local.htm has no title, so its file name stands in for one.
  const Case cases[] = {
      {"searchstring=cat&base=sales",
       {{"DOCUMENT_ROOT", web}, {"HTTP_HOST", "host"}},
       Line("HTTP://host/sales/Order.htm", "", order)},
      {"searchstring=cat",
       {{"DOCUMENT_ROOT", web}, {"HTTP_HOST", "host"}},
       Line("HTTP://host/sales/Order.htm", "", order)},
      {"searchstring=cat", {{"DOCUMENT_ROOT", web}}, Line("HTTP:///sales/Order.htm", "", order)},
      {"searchstring=cat&base=sales",
       {{"PATH_TRANSLATED", web}, {"HTTP_HOST", "host"}},
       Line("HTTP://host/sales/Order.htm", "", order)},
      {"searchstring=cat&DIAGRAM_TARGET=d&NONDIAGRAM_TARGET=n&SEARCH_ROOT_URL=/docs",
       {{"DOCUMENT_ROOT", web}, {"HTTP_HOST", "host"}},
       Line("HTTP://host/sales/Order.htm", "", order)},
      {"searchstring=cat",
       {{"HTTP_HOST", "host"}},
       Line("HTTP://host/local.htm", "", "local.htm</A>")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Get(c.query, c.environment), SearchPage(Results("<B>CAT</B>", c.line, 1))) << c.query;
  }
}

// DOCUMENT_ROOT occurs here both as a variable, which sets the site's root, and as a query field,
// which asks for another root. The field is followed when its folder lies in the site's root or in
// a folder listed in SearchRoots.
TEST_F(Sitefind, SearchRootFieldOnlyInsideAllowedFolders) {
  Page("web/site/page.htm", "<html><title>Diagram</title>CONTENT_IS_A_brennicor_DIAGRAM cat");
  Page("outside/other.htm", "<html>cat");
  Page("listed/list.htm", "<html>cat");
  const std::string site = At("web/site");
  // This is the hit expected when the field is refused or empty: the site's root is searched, so
  // the link contains /site, and the target sent along is dropped.
  const std::string rootLine = Line("HTTP://host/site/page.htm", "", "Diagram</A>");
  // The first listed folder doesn't exist, so the case for the second shows that such an entry
  // doesn't spoil the ones after it.
  Env environment = Settings("SearchRoots=" + At("nowhere") + ";" + At("listed") + "\n");
  environment.insert(environment.end(), {{"DOCUMENT_ROOT", At("web")}, {"HTTP_HOST", "host"}});

  struct Case {
    std::string query, line;
  };
  // Links are relative to the chosen root, so page.htm loses its /site part once that folder is
  // the root. The marker in a page selects DIAGRAM_TARGET, and list.htm without it gets
  // NONDIAGRAM_TARGET. A javascript address is replaced by the host address, even behind a blank.
  // The path web/../outside begins like an allowed folder but leads out of it, so it is refused.
  const Case cases[] = {
      {"DOCUMENT_ROOT=" + site + "&DIAGRAM_TARGET=d&NONDIAGRAM_TARGET=n&SEARCH_ROOT_URL=/docs",
       Line("/docs/page.htm", "d", "Diagram</A>")},
      {"DOCUMENT_ROOT=" + site + "/&DIAGRAM_TARGET=d",
       Line("HTTP://host/page.htm", "d", "Diagram</A>")},
      {"DOCUMENT_ROOT=" + At("web"), Line("HTTP://host/site/page.htm", "", "Diagram</A>")},
      {"DOCUMENT_ROOT=" + At("listed") + "&NONDIAGRAM_TARGET=n&DIAGRAM_TARGET=d",
       Line("HTTP://host/list.htm", "n", "list.htm</A>")},
      {"DOCUMENT_ROOT=" + site + "&SEARCH_ROOT_URL=https://example.org/x",
       Line("https://example.org/x/page.htm", "", "Diagram</A>")},
      {"DOCUMENT_ROOT=" + site + "&SEARCH_ROOT_URL=javascript:alert(1)",
       Line("HTTP://host/page.htm", "", "Diagram</A>")},
      {"DOCUMENT_ROOT=" + site + "&SEARCH_ROOT_URL=%20javascript:alert(1)",
       Line("HTTP://host/page.htm", "", "Diagram</A>")},
      {"DOCUMENT_ROOT=" + site + "&DIAGRAM_TARGET=a%22%3E%3Cb",
       Line("HTTP://host/page.htm", "a&quot;&gt;&lt;b", "Diagram</A>")},
      {"DOCUMENT_ROOT=" + At("outside") + "&DIAGRAM_TARGET=d", rootLine},
      {"DOCUMENT_ROOT=" + At("web") + "/../outside&DIAGRAM_TARGET=d", rootLine},
      {"DOCUMENT_ROOT=&DIAGRAM_TARGET=d", rootLine},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Get("searchstring=cat&" + c.query, environment),
              SearchPage(Results("<B>CAT</B>", c.line, 1)))
        << c.query;
  }
}

TEST_F(Sitefind, EveryHitGetsItsLineAndTheCount) {
  Page("web/a/one.htm", "<html><title>One\nline</title>cat");
  Page("web/b/two words.htm", "<html>CAT");
  Page("web/c.txt", "cat");
  // The walk takes the entries in the file system's order.
  std::vector<std::string> lines;
  // The expected lines are collected by listing the same folder, since a hard-coded order would
  // hold on some file systems and not on others. The text file adds no line, and its word must not
  // be counted.
  for (const auto& entry : fs::directory_iterator(At("web"))) {
    const std::string name = entry.path().filename().string();
    if (name == "a") lines.push_back(Line("HTTP://host/a/one.htm", "", "One\nline</A>"));
    if (name == "b") lines.push_back(Line("HTTP://host/b/two words.htm", "", "two words.htm</A>"));
  }
  // Stops the test before lines[0] and lines[1] are read if a folder wasn't listed.
  ASSERT_EQ(lines.size(), 2u);
  const std::string page =
      Get("searchstring=cat", {{"DOCUMENT_ROOT", At("web")}, {"HTTP_HOST", "host"}});
  const std::string inListingOrder = SearchPage(Results("<B>CAT</B>", lines[0] + lines[1], 2));
  if (!cgitest::UnderEmulator()) {
    EXPECT_EQ(page, inListingOrder);
    return;
  }
  // The emulator lists a folder in an order of its own, which this side cannot see.
  EXPECT_TRUE(page == inListingOrder ||
              page == SearchPage(Results("<B>CAT</B>", lines[1] + lines[0], 2)))
      << page;
}

// The page must not depend on how many threads match: the same hits, lines and order as the
// walk on one thread, over nested folders with many hits, pages of very different sizes,
// diagram pages, descriptions and files that are not searched.
TEST_F(Sitefind, ThreadsGiveTheSamePageAsOneThread) {
  // Counted while the pages are made: of 100 folders, 75 have a matching page.htm and 34 a
  // matching other.HTML, which makes 109 hits.
  int expectedHits = 0;
  for (int a = 0; a < 5; ++a) {
    for (int b = 0; b < 5; ++b) {
      for (int c = 0; c < 4; ++c) {
        const std::string folder =
            "web/f" + std::to_string(a) + "/g" + std::to_string(b) + "/h" + std::to_string(c) + "/";
        // Numbers the folders 0 to 99. For a=2, b=3, c=1 this gives 53: page.htm has 2650 blanks
        // and "Cat", and other.HTML holds "nothing", so the folder adds one hit.
        const int n = (a * 5 + b) * 4 + c;
        std::string page = "<html><head><title>Page ";
        page += std::to_string(n);
        page += "</title>";
        // Descriptions contain "cats" and would match by themselves, but they go to even n, while
        // the pages with "dog" have odd n. So the count below stays right.
        if (n % 2 == 0) page += "<meta name=\"description\" content=\"about cats\">";
        if (n % 5 == 0) page += "content_is_a_brennicor_diagram";
        // The word comes after the padding, so a page has to be read to its end before it can
        // match. Sizes range from no padding to 300000 bytes, which lets small pages finish before
        // large ones that precede them in the walk.
        page.append(n % 9 == 0 ? 300000u : 50u * static_cast<unsigned>(n), ' ');
        page += n % 4 == 3 ? "dog" : "Cat";
        Page(folder + "page.htm", page);
        Page(folder + "other.HTML", n % 3 == 0 ? "cat and dog" : "nothing");
        Page(folder + "skipped.txt", "cat");
        expectedHits += (n % 4 != 3) + (n % 3 == 0);
      }
    }
  }
  const Env environment = {{"DOCUMENT_ROOT", At("web")}, {"HTTP_HOST", "host"}};
  auto with = [&environment](Env settings) {
    settings.insert(settings.end(), environment.begin(), environment.end());
    return settings;
  };
  for (const std::string query : {"searchstring=cat", "searchstring=cat+dog&search=and"}) {
    // The settings file is rewritten for each run, so the one-thread page is fetched and kept
    // before the thread count changes.
    const std::string oneThread = Get(query, with(Settings("Threads=1\n")));
    if (query == "searchstring=cat") {
      EXPECT_NE(oneThread.find("Found <B>" + std::to_string(expectedHits) + "</B> hits"),
                std::string::npos);
    }
    for (const std::string threads : {"2", "8", "0"}) {
      EXPECT_EQ(Get(query, with(Settings("Threads=" + threads + "\n"))), oneThread)
          << query << " on " << threads << " threads";
    }
  }
}

// A web server may run its scripts under a memory or process limit that leaves room for the
// one-thread search but not for many threads, or not for several large pages at once: the page
// is then still the one-thread page, whether some matching threads could start or none, and
// every page that one thread can hold is matched.
TEST_F(Sitefind, UnderAMemoryLimitThreadsGiveTheOneThreadPage) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
  if (cgitest::UnderEmulator() || !fs::exists("/usr/bin/prlimit")) {
    GTEST_SKIP() << "needs prlimit to limit the program's address space";
  }
  // The numbers 0, 3, 6, 9, 12, 15 and 18 get "dog", which leaves 13 hits among the 20 pages.
  for (int i = 0; i < 20; ++i) {
    Page("small/d" + std::to_string(i % 4) + "/p" + std::to_string(i) + ".htm",
         i % 3 == 0 ? "<html>dog" : "<html><title>Page " + std::to_string(i) + "</title>cat");
  }
  for (int i = 0; i < 3; ++i) {
    Page("large/p" + std::to_string(i) + ".htm", "<html><title>Large " + std::to_string(i) +
                                                     "</title>" + std::string(16000000, 'x') +
                                                     "cat");
  }
  // A page larger than the whole address space left: read through one buffer, it is a hit with
  // its title, its description and its marker, all far from the word.
  Page("huge/p.htm", "<html><title>Huge page</title><meta name=\"description\" content=\"big\">" +
                         std::string(24000000, 'x') + "content_is_a_brennicor_diagram" +
                         std::string(24000000, 'y') + "cat");
  // prlimit sets the limit in bytes and then runs sitefind in its own place, so the limit holds
  // for the search. The "--" ends prlimit's own options.
  const auto limited = [this](const std::string& site, const std::string& addressSpace,
                              const std::string& threads) {
    Env environment = Settings("Threads=" + threads + "\n");
    const Env request =
        cgitest::GetRequest("searchstring=cat", {{"DOCUMENT_ROOT", At(site)}, {"HTTP_HOST", "h"}});
    environment.insert(environment.end(), request.begin(), request.end());
    return cgitest::RunProgram(
        {"/usr/bin/prlimit",
         work(),
         environment,
         "",
         {"--as=" + addressSpace, "--", cgitest::ProgramPath("sitefind").string()}});
  };
  struct Case {
    std::string site, addressSpace;
    int hits;
    std::vector<std::string> threads;
  };
  // The huge page has over 48 million bytes against a limit of 33554432, so it can't be held in
  // memory as a whole.
  const Case cases[] = {
      {"small", "67108864", 13, {"2", "4", "256"}},  // far less than 256 thread stacks
      {"small", "16777216", 13, {"2", "256"}},       // a little more than one thread's stack
      // Room for two threads' stacks and one large page, not for two large pages at once.
      {"large", "67108864", 3, {"2"}},
      {"huge", "33554432", 1, {"2", "8"}},
  };
  for (const Case& c : cases) {
    const cgitest::Run oneThread = limited(c.site, c.addressSpace, "1");
    // The one-thread run must itself succeed under the limit; otherwise the comparison below could
    // pass with two pages that failed alike.
    ASSERT_NE(oneThread.output.find("Found <B>" + std::to_string(c.hits) + "</B> hits"),
              std::string::npos)
        << c.site << " in " << c.addressSpace << ": " << oneThread.output << oneThread.errors;
    for (const std::string& threads : c.threads) {
      const cgitest::Run run = limited(c.site, c.addressSpace, threads);
      EXPECT_EQ(run.output, oneThread.output)
          << c.site << " in " << c.addressSpace << " on " << threads << " threads";
      EXPECT_EQ(run.status, 0) << run.errors;
    }
  }
  // The comparisons above show that the pages agree, not that the hit line is right. This checks
  // that title and description are still known when the word turns up some 48 million bytes later.
  EXPECT_NE(limited("huge", "33554432", "1").output.find("Huge page</A><BR>BIG\r\n"),
            std::string::npos);
}

// A value outside the accepted ones, an unknown name and a text in place of a number each end in
// an error page that names the setting but doesn't repeat its value.
TEST_F(Sitefind, SettingsErrorsStopTheSearch) {
  struct Case {
    std::string text, error;
  };
  const Case cases[] = {
      {"AllowDebug=2\n", "AllowDebug"}, {"Bogus=1\n", "Bogus"}, {"Threads=many\n", "Threads"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Get("searchstring=cat", Settings(c.text)),
              Frame("Settings error", "Settings error: " + c.error + "\n<br>"))
        << c.text;
  }
  // A settings file that is named but missing is an error, whereas requests that name none are
  // answered normally in the other tests.
  EXPECT_EQ(Get("searchstring=cat", {{"SITEFIND_SETTINGS", At("missing.ini")}}),
            Frame("Settings error", "Settings error: settings file\n<br>"));
}

}  // namespace

// Hostile requests to all three programs: odd lengths, huge bodies, text that is not UTF-8 and
// names that try to leave the site. Every one is answered with a page, and nothing outside the
// site is read or written.
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "tests/cgi/hostile/hostile_site.h"

namespace hostile {
namespace {

const std::vector<std::string> kPrograms = {"formpost", "pageserve", "sitefind"};

// The request fields every program reads, so that each request goes all the way through.
const std::string kFields = "base=site1&filename=page.htm&searchstring=zq9&BNUSERID=u";

// Percent-encodes every byte that a query string cannot carry as it stands.
std::string Encoded(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '/' || c == '.' || c == '-' || c == '_' || c == ':') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

class HostileRequests : public HostileSite {
 protected:
  ~HostileRequests() override { RecordProperty("requests", requests()); }

  // The CONTENT_LENGTH text as the web server could hand it (nothing: the variable is absent).
  void PostWithLength(const std::string& program, const std::optional<std::string>& length,
                      const std::string& body) {
    Environment environment = Post(body);
    std::erase_if(environment, [](const auto& v) { return v.first == "CONTENT_LENGTH"; });
    if (length) environment.emplace_back("CONTENT_LENGTH", *length);
    ExpectAnswered(program, environment, body);
  }
};

TEST_F(HostileRequests, ContentLengthsThatDoNotFitTheBody) {
  const std::optional<std::string> lengths[] = {std::nullopt,
                                                "",
                                                "-1",
                                                "-2147483648",
                                                "abc",
                                                " 12abc",
                                                "+5",
                                                "0x10",
                                                "1e3",
                                                "100000",  // larger than the body
                                                "2147483647",
                                                "2147483648",
                                                "4294967296",
                                                "4294967297",
                                                "99999999999999999999999",
                                                "-99999999999999999999999"};
  for (const std::string& program : kPrograms) {
    for (const auto& length : lengths) {
      SCOPED_TRACE(program + " CONTENT_LENGTH=" + length.value_or("(absent)"));
      PostWithLength(program, length, kFields);
    }
  }
}

TEST_F(HostileRequests, HugeBodiesAndManyFields) {
  const std::string manyFields = [] {
    std::string body = kFields;
    for (int i = 0; i < 100000; ++i) body += "&f" + std::to_string(i) + "=v";
    return body;
  }();
  const std::string bigValue = kFields + "&big=" + std::string(8 << 20, 'x');
  // A query string travels in the environment, where one variable holds at most 128 KiB.
  const std::string manyQueryFields = [] {
    std::string query = kFields;
    for (int i = 0; i < 12000; ++i) query += "&q=" + std::to_string(i);
    return query;
  }();
  for (const std::string& program : kPrograms) {
    SCOPED_TRACE(program);
    ExpectAnswered(program, Post(manyFields), manyFields);
    ExpectAnswered(program, Post(bigValue), bigValue);
    // A responder ends a request whose one variable is over 64 KiB; a CGI run answers it.
    if (!cgitest::UnderWrapper()) ExpectAnswered(program, Get(manyQueryFields));
    // A body far longer than CONTENT_LENGTH: the rest is never read.
    PostWithLength(program, "10", std::string(4 << 20, '&'));
  }
}

TEST_F(HostileRequests, TextThatIsNotUtf8) {
  const std::string queries[] = {
      "%ED%A0%80=%ED%A0%80&" + kFields,  // a lone high surrogate as name and value
      kFields + "&x=%ED%B0%80%ED%A0%80&%ED%A0%80%ED%B0%80=pair-in-CESU",
      kFields + "&%FF%FE%FD=%C0%AF%C0%AE%C0%AE&%F4%90%80%80=%F8%88%80%80%80",
      kFields + "&bad=%E2%82&cut=%F0%9F%98",  // sequences cut short
      kFields + "&na%00me=v&%00=x&v=%00&=&==&&&",
      "base=site1%00../..&filename=page.htm%00.txt&searchstring=zq9%00",
      kFields + "&%%%%=%%%&%4=%z&%=%",
      "base=%ED%A0%80&filename=%ED%A0%80.htm&searchstring=%ED%A0%80&BNUSERID=%ED%A0%80",
      "base=%FF&filename=%FF.htm&searchstring=%FF&DOCUMENT_ROOT=%FF"};
  for (const std::string& program : kPrograms) {
    for (const std::string& query : queries) {
      SCOPED_TRACE(program + " " + query);
      ExpectAnswered(program, Get(query));
      ExpectAnswered(program, Post(query), query);
    }
  }
  // Raw bytes that are not UTF-8 in the environment and the body.
  for (const std::string& program : kPrograms) {
    SCOPED_TRACE(program + " raw bytes");
    const std::string raw = kFields + "&r=\xFF\xFE\xED\xA0\x80\xC0\xAF";
    ExpectAnswered(program, Get(raw));
    ExpectAnswered(program, Post(raw), raw);
  }
}

// Names that try to leave the site: the working directory is work/, the canary is in
// ../outside, and ../../<temp>-beyond lies beside the temporary folder.
std::vector<std::string> EscapingNames(const fs::path& outside, const fs::path& beyond) {
  const std::string up = "../../../../../../../../..";
  return {
      "..",
      "../outside",
      "..%2Foutside",
      "%2e%2e%2foutside",
      "%2E%2E/%2E%2E/" + Encoded(beyond.filename().string()),
      "..%5Coutside",
      "..%5C..%5C" + Encoded(beyond.filename().string()),
      "..%2F..%5C" + Encoded(beyond.filename().string()),
      ".%2E/outside",
      "...%2Foutside",
      "....//outside",
      ".%00./outside",
      Encoded(up + outside.string()),
      Encoded(outside.string()),
      Encoded(beyond.string()),
      Encoded(outside.string() + "/"),
      "/",
      "C:%5C",
      "C:outside",
      "c:/windows/system32",
      "%5C%5Chost%5Cshare",
      "%5C%5C%3F%5CC:%5Cx",
      "//host/share",
      "outside.",
      "outside.%20",
      "outside%20%20",
      "site1.",
      "site1%20",
      "CON",
      "NUL",
      "nul.htm",
      "COM1",
      "aux",
      std::string(300, 'n'),
      std::string(5000, 'l'),
      "a/" + std::string(4200, 'b') + "/c",
  };
}

TEST_F(HostileRequests, SiteNamesThatTryToLeaveTheSite) {
  for (const std::string& name : EscapingNames(Outside(), Beyond())) {
    for (const std::string& program : kPrograms) {
      SCOPED_TRACE(program + " base=" + name.substr(0, 120));
      ExpectAnswered(program,
                     Get("base=" + name + "&filename=page.htm&searchstring=zq9&BNUSERID=u"));
    }
  }
}

// sitefind takes its site folder from SCRIPT_NAME's folders below the first and the "base="
// value; for a program at the first level (/cgi-bin/sitefind) that is the base value alone, and
// an absolute one must not make a folder wherever it points.
TEST_F(HostileRequests, SitefindMakesNoFolderWhereAnAbsoluteBasePoints) {
  const cgitest::Run run = Run("sitefind", Get("base=" + Beyond().string() + "&searchstring=zq9"));
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(fs::exists(Beyond())) << Beyond();
}

// Nor does any base make a folder inside the site: site folders are published, not made by
// requests (a base "site1/debug" would switch the site's trace on).
TEST_F(HostileRequests, SitefindMakesNoFolderInsideTheSite) {
  const auto before = Snapshot(Work(), {});
  std::vector<std::string> bases = EscapingNames(Outside(), Beyond());
  for (const char* base : {"site1/debug", "site1%5Cdebug", "site1/new/debug", "new", "html/x"}) {
    bases.push_back(base);
  }
  for (const std::string& base : bases) {
    SCOPED_TRACE("base=" + base.substr(0, 120));
    ExpectAnswered("sitefind", Get("base=" + base + "&searchstring=zq9"));
  }
  EXPECT_EQ(Snapshot(Work(), {}), before);
}

// Some servers fill SERVER_NAME from the request's Host header; the not-certified page shows
// it as text, whatever markup it holds.
TEST_F(HostileRequests, ServerNamesThatHoldMarkup) {
  cgitest::WriteFile(Work() / "site1/BRENNICOR.SEC", "SERVER=ELSEWHERE;\r\n");
  for (const std::string& program : kPrograms) {
    for (const char* name : {"<img src=x onerror=alert(1)>", "a\"b'c&d", "<script>x</script>"}) {
      SCOPED_TRACE(program + " SERVER_NAME=" + name);
      Environment environment = Get(kFields);
      std::erase_if(environment, [](const auto& v) { return v.first == "SERVER_NAME"; });
      environment.emplace_back("SERVER_NAME", name);
      const cgitest::Run run = ExpectAnswered(program, environment);
      EXPECT_NE(run.output.find("not certified"), std::string::npos);
      EXPECT_EQ(run.output.find('<', run.output.find("Server name:")),
                run.output.find("</", run.output.find("Server name:")))
          << run.output;
      EXPECT_EQ(run.output.find('"', run.output.find("Server name:")), std::string::npos);
    }
  }
}

// formpost makes its update folder inside a site folder that is there, and nothing else: no
// site name makes a folder of its own, at whatever level it points.
TEST_F(HostileRequests, FormpostMakesNoSiteFolderForAnyName) {
  const auto before = Snapshot(Work(), {});
  for (const std::string& name : EscapingNames(Outside(), Beyond())) {
    SCOPED_TRACE("base=" + name.substr(0, 120));
    ExpectAnswered("formpost", Get("base=" + name + "&BNUSERID=u"));
  }
  for (const auto& [entry, content] : Snapshot(Work(), {})) {
    if (before.contains(entry)) continue;
    // New: only an update folder and what it holds, inside a folder that was there.
    fs::path holder;
    bool inUpdateFolder = false;
    for (const fs::path& part : fs::path(entry)) {
      if (part == "BN_HTML_UPDATE") {
        inUpdateFolder = true;
        break;
      }
      holder /= part;
    }
    EXPECT_TRUE(inUpdateFolder && (holder.empty() || before.contains(holder.string()))) << entry;
  }
}

TEST_F(HostileRequests, PageNamesThatTryToLeaveTheHtmlFolder) {
  // The HTML folder is work/html/; the canary page is ../../outside/canary.htm from there.
  std::vector<std::string> names;
  for (const std::string& name : EscapingNames(Outside(), Beyond())) {
    names.push_back(name + "/canary.htm");
    names.push_back(name);
  }
  for (const char* name : {"../../outside/canary.htm", "..%2F..%2Foutside%2Fcanary.htm",
                           "%2e%2e/%2e%2e/outside/canary.htm", "..%5C..%5Coutside%5Ccanary.htm",
                           "..%5C../outside/canary.htm", "C:..%5C..%5Coutside%5Ccanary.htm",
                           "%5C%5Chost%5Cshare%5Ccanary.htm", "page.htm.", "page.htm%20",
                           "page.htm::$DATA", "canary.htm", "../", "", "%00"}) {
    names.push_back(name);
  }
  names.push_back(Encoded(Outside().string() + "/canary.htm"));
  for (const std::string& name : names) {
    SCOPED_TRACE("filename=" + name.substr(0, 120));
    ExpectAnswered("pageserve", Get("base=site1&filename=" + name));
  }
}

TEST_F(HostileRequests, SearchRootsThatTryToLeaveTheSite) {
  const std::string pages = Pages().string();
  std::vector<std::string> roots = EscapingNames(Outside(), Beyond());
  for (const std::string& root :
       {pages + "/..", pages + "/../..", pages + "/../../outside", pages + "%2F..%2F..%2Foutside",
        pages + "/%2e%2e/%2e%2e/outside", pages + "%5C..%5C..%5Coutside", pages + "/./../..",
        pages + "/../html/../../outside", pages + "-sibling", pages.substr(0, pages.size() - 1)}) {
    roots.push_back(root);
  }
  for (const std::string& root : roots) {
    SCOPED_TRACE("DOCUMENT_ROOT=" + root.substr(0, 120));
    const cgitest::Run run =
        ExpectAnswered("sitefind", Get("searchstring=zq9&DOCUMENT_ROOT=" + root +
                                       "&DIAGRAM_TARGET=EvilTarget&NONDIAGRAM_TARGET=EvilTarget"
                                       "&SEARCH_ROOT_URL=http://evil.example"));
    EXPECT_FALSE(HoldsIgnoringCase(run.output, "EvilTarget"));
    EXPECT_FALSE(HoldsIgnoringCase(run.output, "evil.example"));
  }
}

}  // namespace
}  // namespace hostile

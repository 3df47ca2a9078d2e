// Load: many formpost posts at once, directly and through a web server, each giving its own
// complete file; pageserve and sitefind under 50 concurrent requests for a while (LOAD_SECONDS,
// 10 by default), each giving the same answer as a run on its own.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/cgi/hostile/hostile_site.h"

namespace hostile {
namespace {

// curl's "--parallel-max" below repeats this number as text; raise both together, or curl holds
// some requests back.
constexpr int kPosts = 500;

// The page without its header: curl saves only the body of an answer, while the direct test puts
// HeaderOf in front.
std::string PostedPageBody() {
  return cgitest::Crlf(
      "<html>\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
      "charset=UTF-8\"><title>Posted</title></head><p>\n<body>\n"
      "<font size=5>Form posted !</font></body>\n</html>\n");
}

// The number makes each post's file unlike the others, so a lost or mixed-up one shows in the
// comparison.
std::string PostFields(int n) { return "base=site1&BNUSERID=u&n=" + std::to_string(n); }

// The files that kPosts posts of PostFields(0..kPosts-1) give, in sorted order.
std::vector<std::string> ExpectedFiles(std::string_view host) {
  std::vector<std::string> files;
  for (int n = 0; n < kPosts; ++n) {
    files.push_back(
        PostedFile({"base=\"site1\"", "BNUSERID=\"u\"", "n=\"" + std::to_string(n) + "\""}, host));
  }
  // Sorted as bytes, not by n: 1, 10, 100, 101 come before 2. SortedContents uses the same order,
  // so the two lists can be compared directly.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> SortedContents(const fs::path& updateFolder) {
  std::vector<std::string> contents;
  // File names are dropped and just the contents compared. Equal contents stay in the list, so a
  // post written twice makes it differ as surely as a missing one.
  for (const auto& [name, content] : PostedFiles(updateFolder)) contents.push_back(content);
  std::sort(contents.begin(), contents.end());
  return contents;
}

class Load : public HostileSite {};

TEST_F(Load, FiveHundredConcurrentPostsEachGetTheirOwnFile) {
  // Sized before the threads start: each writes its own element and nothing moves, so no lock is
  // needed.
  std::vector<cgitest::Run> runs(kPosts);
  std::vector<std::thread> posts;
  for (int n = 0; n < kPosts; ++n) {
    posts.emplace_back([this, n, &runs] {
      const std::string fields = PostFields(n);
      // Even numbers post their fields on standard input, odd ones send them in the query string;
      // both must lead to the same kind of file.
      runs[static_cast<std::size_t>(n)] =
          n % 2 == 0 ? Run("formpost", Post(fields), fields) : Run("formpost", Get(fields));
    });
  }
  // Every run must be complete before the outputs and the update folder are read.
  for (std::thread& post : posts) post.join();
  const std::string page = HeaderOf("formpost") + PostedPageBody();
  for (const cgitest::Run& run : runs) EXPECT_EQ(run.output, page);
  // "client" is the REMOTE_HOST that Get and Post set.
  EXPECT_EQ(SortedContents(Work() / "site1/BN_HTML_UPDATE"), ExpectedFiles("client"));
}

// lighttpd serving a copy of formpost from work/cgi-bin/ on a loopback port, for the test's
// lifetime; the programs start in cgi-bin/, so "base=site1" names cgi-bin/site1/.
class WebServer {
 public:
  explicit WebServer(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder / "htdocs");
    fs::create_directories(folder / "cgi-bin/site1");  // the site folder, laid out by its owner
    fs::copy_file(cgitest::ProgramPath("formpost"), folder / "cgi-bin/formpost");
    std::mt19937 random(std::random_device{}());
    // Tries up to eight random ports from 20000 to 59999, writing the configuration anew each
    // time, since a port may be taken. Exit status 0 counts as started; if no attempt succeeds
    // port_ stays 0, which the test must check before it uses Address().
    for (int attempt = 0; attempt < 8 && port_ == 0; ++attempt) {
      const int port = 20000 + static_cast<int>(random() % 40000);
      cgitest::WriteFile(folder / "lighttpd.conf", Configuration(port));
      const cgitest::Run run = cgitest::RunProgram(
          {"/usr/sbin/lighttpd", folder, {}, {}, {"-f", (folder / "lighttpd.conf").string()}});
      if (run.status == 0) port_ = port;
    }
  }
  // Does nothing if no server started. Otherwise kill sends its default SIGTERM, and the loop
  // waits at most 200 x 25 ms = 5 seconds for the server to stop using the folder.
  ~WebServer() {
    const std::string pid = cgitest::ReadFile(folder_ / "lighttpd.pid");
    if (port_ == 0 || pid.empty()) return;
    cgitest::RunProgram({"/bin/kill", folder_, {}, {}, {pid.substr(0, pid.find('\n'))}});
    // lighttpd removes its pid file when it has stopped.
    for (int i = 0; i < 200 && fs::exists(folder_ / "lighttpd.pid"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  // A copy's destructor would stop the server that the first object still uses.
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  int port() const { return port_; }
  std::string Address() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/cgi-bin/formpost";
  }

 private:
  // All paths lie in the server's own folder. The empty pair in cgi.assign matches any file name
  // and names no interpreter, so the file under /cgi-bin/ is itself executed. The connection limit
  // leaves room for kPosts requests at once.
  std::string Configuration(int port) const {
    const std::string folder = folder_.string();
    return "server.modules = (\"mod_alias\", \"mod_cgi\")\n"
           "server.bind = \"127.0.0.1\"\n"
           "server.port = " +
           std::to_string(port) +
           "\n"
           "server.document-root = \"" +
           folder +
           "/htdocs\"\n"
           "server.pid-file = \"" +
           folder +
           "/lighttpd.pid\"\n"
           "server.errorlog = \"" +
           folder +
           "/error.log\"\n"
           "server.max-connections = 2048\n"
           "alias.url = (\"/cgi-bin/\" => \"" +
           folder +
           "/cgi-bin/\")\n"
           "$HTTP[\"url\"] =~ \"^/cgi-bin/\" { cgi.assign = (\"\" => \"\") }\n";
  }

  fs::path folder_;
  int port_ = 0;
};

TEST_F(Load, FiveHundredConcurrentPostsThroughAWebServer) {
  if (cgitest::UnderEmulator() || !fs::exists("/usr/sbin/lighttpd") ||
      !fs::exists("/usr/bin/curl")) {
    GTEST_SKIP() << "needs lighttpd and curl";
  }
  // Being local, the server is stopped before the fixture and its temporary folder are destroyed.
  const WebServer server(Work() / "server");
  ASSERT_NE(server.port(), 0) << cgitest::ReadFile(Work() / "server/error.log");
  // One curl makes every request at once: GET and POST in turn, each answer into its own file.
  std::string requests;
  for (int n = 0; n < kPosts; ++n) {
    const std::string out = (Work() / ("answers/" + std::to_string(n))).string();
    // "next" starts a new set of options; without it the data of one request would carry over to
    // the following ones. It stands between requests, so none precedes the first.
    if (n > 0) requests += "next\n";
    // A "data" line makes curl send a POST; for odd numbers the same fields follow "?" in a GET.
    requests += n % 2 == 0
                    ? "url = \"" + server.Address() + "\"\ndata = \"" + PostFields(n) + "\"\n"
                    : "url = \"" + server.Address() + "?" + PostFields(n) + "\"\n";
    requests += "output = \"" + out + "\"\n";
  }
  cgitest::WriteFile(Work() / "requests.curl", requests);
  // curl does not create missing folders for its output files unless told to, so this comes before
  // the run.
  fs::create_directories(Work() / "answers");
  // "--parallel-immediate" makes curl open new connections at once instead of waiting to see
  // whether one can be shared, so the requests really overlap.
  const cgitest::Run curl = cgitest::RunProgram(
      {"/usr/bin/curl",
       Work(),
       {},
       {},
       {"--silent", "--show-error", "--no-progress-meter", "--parallel", "--parallel-immediate",
        "--parallel-max", "500", "--retry", "3", "--config", (Work() / "requests.curl").string()}});
  EXPECT_EQ(curl.status, 0) << curl.errors;
  for (int n = 0; n < kPosts; ++n) {
    EXPECT_EQ(cgitest::ReadFile(Work() / ("answers/" + std::to_string(n))), PostedPageBody()) << n;
  }
  // lighttpd sets no REMOTE_HOST.
  EXPECT_EQ(SortedContents(Work() / "server/cgi-bin/site1/BN_HTML_UPDATE"), ExpectedFiles(""));
}

int LoadSeconds() {
  const char* text = std::getenv("LOAD_SECONDS");
  // atoi gives 0 for text without a leading number, so an unset, unreadable, zero or negative
  // value ends in the default of 10.
  const int seconds = text == nullptr ? 0 : std::atoi(text);
  return seconds > 0 ? seconds : 10;
}

TEST_F(Load, PageserveAndSitefindUnderFiftyConcurrentRequests) {
  // A site of some size, so that every search has work to do.
  for (int f = 0; f < 10; ++f) {
    // Ten folders of 20 pages. The word zq9 is in pages 0, 3, ... 18 of each folder, 7 of 20, so
    // 70 of these 200 pages hold it.
    for (int p = 0; p < 20; ++p) {
      cgitest::WriteFile(Pages() / ("f" + std::to_string(f)) / ("p" + std::to_string(p) + ".htm"),
                         "<html><head><title>Page " + std::to_string(p) + "</title></head>" +
                             (p % 3 == 0 ? "zq9 " : "") + std::string(20000, 'w') + "</html>");
    }
  }
  struct Request {
    std::string program, query, answer;
  };
  std::vector<Request> requests = {
      {"pageserve", "base=site1&filename=page.htm&$$INPUTFIELDNAME1=a&$$INPUTFIELDVALUE1=b", {}},
      {"sitefind", "searchstring=zq9", {}},
      {"sitefind", "searchstring=zq9+www&search=and", {}},
      {"sitefind", "searchstring=nowhere", {}}};
  // The reference answers come from runs made one at a time, after the last page is written. From
  // here on the threads only read `requests`, so it needs no lock.
  for (Request& request : requests)
    request.answer = Run(request.program, Get(request.query)).output;

  // Set after the reference runs, so their time does not shorten the load.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(LoadSeconds());
  std::atomic<int> made = 0, wrong = 0;
  std::vector<std::thread> clients;
  for (int client = 0; client < 50; ++client) {
    clients.emplace_back([&, client] {
      // Clients start at different requests, so the four kinds run side by side: client 6 begins
      // with 6 % 4 = 2. The time is checked before each request, so one already begun is still
      // finished and counted.
      for (std::size_t i = static_cast<std::size_t>(client); std::chrono::steady_clock::now() < end;
           ++i) {
        const Request& request = requests[i % requests.size()];
        // Mismatches are counted in an atomic and judged once after the join, which gives a single
        // failure with the totals.
        if (Run(request.program, Get(request.query)).output != request.answer) ++wrong;
        ++made;
      }
    });
  }
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(wrong, 0) << "of " << made << " requests";
  RecordProperty("requests", made);
}

}  // namespace
}  // namespace hostile

// The three programs as IIS runs them in FastCGI mode: on the pipe IIS hands over, each
// answer byte for byte the program's CGI answer to the same request, for two requests on one
// kept connection and a request on a later connection, whichever way the pipe was made.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/fastcgi_pipe/iis_host.h"

namespace {

namespace fs = std::filesystem;
using pipetest::Variables;

struct Request {
  Variables variables;
  std::string body;
};

// A program, the site it answers from (files relative to its working directory) and the
// requests it gets. Each answer must hold `shows`, so that two equally broken runs never agree.
struct Program {
  std::string name;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<Request> requests;
  std::string shows;
};

// A temporary working directory, removed with its contents afterwards.
class WorkFolder {
 public:
  WorkFolder()
      : path_(fs::temp_directory_path() / ("fastcgi-pipe-" + std::to_string(std::random_device{}()))) {
    fs::create_directories(path_);
  }
  ~WorkFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  void Write(const std::string& relative, const std::string& bytes) const {
    const fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }

 private:
  fs::path path_;
};

Variables GetRequest(const std::string& query, Variables extra = {}) {
  Variables variables{{"GATEWAY_INTERFACE", "CGI/1.1"},
                      {"REQUEST_METHOD", "GET"},
                      {"QUERY_STRING", query},
                      {"SERVER_NAME", "localhost"}};
  variables.insert(variables.end(), extra.begin(), extra.end());
  return variables;
}

Variables PostRequest(const std::string& body) {
  return {{"GATEWAY_INTERFACE", "CGI/1.1"},
          {"REQUEST_METHOD", "POST"},
          {"CONTENT_LENGTH", std::to_string(body.size())},
          {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
          {"SERVER_NAME", "localhost"}};
}

// The text "html" in UTF-16LE with its byte-order mark, as the modelling tool writes htmlpath.
const std::string kHtmlPath{"\xFF\xFE" "h\0t\0m\0l\0", 10};

Program Pageserve() {
  const std::string post = "base=site1&filename=page.htm&$$INPUTFIELDNAME1=who"
                           "&$$INPUTFIELDVALUE1=Ann+O'Neil";
  return {"pageserve",
          {{"site1/htmlpath", kHtmlPath},
           {"html/page.htm", "<html><body>\r\n<select name=u>\r\n<$$EXPANDFILE:USERS.OPT$$>\r\n"
                             "</select>\n<p>end"},
           {"html/USERS.OPT", "\xEF\xBB\xBFJSMITH\r\nADMIN\r\n"}},
          {{GetRequest("base=site1&filename=page.htm"), ""}, {PostRequest(post), post}},
          "<option id=\"ADMIN\""};
}

// A post is written to the site's update folder; the answer says so only when it was.
Program Formpost() {
  const std::string fields = "base=site1&BNUSERID=bob&BNPASSWORD=pw&note=hello";
  return {"formpost",
          {{"site1/htmlpath", kHtmlPath}},
          {{PostRequest(fields), fields}, {GetRequest(fields), ""}},
          "<title>Posted</title>"};
}

Program Sitefind(const fs::path& work) {
  const std::string root = (work / "pages").string();
  return {"sitefind",
          {{"pages/a.htm", "<html><title>Cats</title>a cat</html>"},
           {"pages/sub/b.html", "<html><title>Dogs</title>no such animal</html>"},
           {"pages/sub/c.htm", "<html><title>More cats</title>CAT</html>"}},
          {{GetRequest("searchstring=cat", {{"DOCUMENT_ROOT", root}}), ""},
           {GetRequest("searchstring=dog+cat&search=or", {{"DOCUMENT_ROOT", root}}), ""}},
          "Cats"};
}

class IisPipe : public ::testing::TestWithParam<pipetest::PipeKind> {};

TEST_P(IisPipe, AnswersAreTheCgiAnswersOnKeptAndLaterConnections) {
  WorkFolder folder;
  for (const Program& program : {Pageserve(), Formpost(), Sitefind(folder.path())}) {
    SCOPED_TRACE(program.name);
    for (const auto& [relative, bytes] : program.files) folder.Write(relative, bytes);
    const fs::path executable = pipetest::ProgramPath(program.name);
    ASSERT_TRUE(fs::exists(executable)) << executable;

    // The same program started as a CGI program, its standard input a pipe as well.
    std::vector<std::string> cgiAnswers;
    for (const Request& request : program.requests) {
      cgiAnswers.push_back(
          pipetest::RunAsCgi(executable, folder.path(), request.variables, request.body));
      EXPECT_EQ(cgiAnswers.back().rfind("Content-type: text/html", 0), 0u) << cgiAnswers.back();
      EXPECT_NE(cgiAnswers.back().find(program.shows), std::string::npos) << cgiAnswers.back();
    }

    pipetest::Responder responder(executable, folder.path(), GetParam());
    ASSERT_TRUE(responder.started());
    {
      pipetest::Connection kept = responder.Connect();
      ASSERT_TRUE(kept.valid());
      for (std::size_t i = 0; i < program.requests.size(); ++i) {
        const Request& request = program.requests[i];
        const pipetest::Answer answer = kept.Exchange(static_cast<std::uint16_t>(i + 1),
                                                      request.variables, request.body, true);
        ASSERT_TRUE(answer.ended) << "request " << i;
        EXPECT_EQ(answer.protocolStatus, 0) << "request " << i;
        EXPECT_EQ(answer.output, cgiAnswers[i]) << "request " << i;
        EXPECT_EQ(answer.stderrBytes, "");
      }
    }  // the web server closes its end; the program takes the next connection

    pipetest::Connection later = responder.Connect();
    ASSERT_TRUE(later.valid());
    const Request& first = program.requests.front();
    const pipetest::Answer answer = later.Exchange(1, first.variables, first.body, false);
    ASSERT_TRUE(answer.ended);
    EXPECT_EQ(answer.output, cgiAnswers.front());
    // Without the keep-connection flag the program ends the connection after the answer.
    EXPECT_TRUE(later.EndedByProgram());

    // And it takes up the one after that.
    pipetest::Connection third = responder.Connect();
    ASSERT_TRUE(third.valid());
    EXPECT_EQ(third.Exchange(7, first.variables, first.body, false).output, cgiAnswers.front());
  }
}

INSTANTIATE_TEST_SUITE_P(PipeKinds, IisPipe,
                         ::testing::Values(pipetest::PipeKind::kOverlapped,
                                           pipetest::PipeKind::kSynchronous),
                         [](const ::testing::TestParamInfo<pipetest::PipeKind>& kind) {
                           return kind.param == pipetest::PipeKind::kOverlapped
                                      ? "Overlapped"
                                      : "Synchronous";
                         });

}  // namespace

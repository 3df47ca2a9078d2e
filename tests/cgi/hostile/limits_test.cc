// What one request may cost: a body above MaxRequestBytes or with more fields than MaxFields is
// refused by formpost and taken as a request without fields by pageserve and sitefind, within
// a memory bound of 3 x the body + 16 MiB; running out of memory still ends the page, exit 0.
#include <string>
#include <vector>

#include "tests/cgi/hostile/hostile_site.h"

namespace hostile {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

std::string PostedPage(std::string_view message) {
  return HeaderOf("formpost") +
         cgitest::Crlf(
             "<html>\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
             "charset=UTF-8\"><title>Posted</title></head><p>\n<body>\n" +
             std::string(message) + "</body>\n</html>\n");
}

const std::string kCannotPost =
    PostedPage("<font size=5>Can't post form - contact your web master !</font>");
const std::string kPosted = PostedPage("<font size=5>Form posted !</font>");

// A post that formpost takes from any poster (the site has no password file), then `fields`
// empty fields, `bytes` of padding in the last one. Its own cannot-post text is never shown.
std::string PostBody(std::size_t fields, std::size_t bytes = 0) {
  return "base=site1&BNUSERID=u&cannotpoststr=own" + std::string(fields, '&') +
         std::string(bytes, 'x');
}
constexpr std::size_t kPostFields = 3;

class Limits : public HostileSite {
 protected:
  // Runs the program under an address-space limit of `bytes`, when this build and machine can.
  cgitest::Run Limited(const std::string& program, Environment environment, std::string input,
                       std::size_t bytes) {
    return cgitest::RunProgram(
        {"/usr/bin/prlimit",
         Work(),
         std::move(environment),
         std::move(input),
         {"--as=" + std::to_string(bytes), "--", cgitest::ProgramPath(program).string()}});
  }
  static bool CanLimit() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;  // the sanitizers reserve more address space than any limit here leaves
#else
    return !cgitest::UnderEmulator() && fs::exists("/usr/bin/prlimit");
#endif
  }
  Environment WithSettings(Environment environment, const std::string& variable,
                           const std::string& text) {
    const fs::path file = Work() / (variable + ".ini");
    cgitest::WriteFile(file, text);
    environment.emplace_back(variable, file.string());
    return environment;
  }
  Environment WithLength(std::string_view body, const std::string& length) {
    Environment environment = HostileSite::Post(body);
    for (auto& [name, value] : environment) {
      if (name == "CONTENT_LENGTH") value = length;
    }
    return environment;
  }
  std::size_t PostedCount() { return PostedFiles(Work() / "site1/BN_HTML_UPDATE").size(); }
};

TEST_F(Limits, FormpostRefusesAPostAboveItsLimitsAndWritesNothing) {
  const std::string atLimit = PostBody(10000 - kPostFields, 0);
  const struct {
    const char* what;
    std::string body;
    std::string length;  // CONTENT_LENGTH; empty: the body's own
    std::string settings;
    bool posted;
  } cases[] = {
      {"exactly MaxFields", atLimit, "", "", true},
      {"one field more", atLimit + "&", "", "", false},
      {"exactly MaxRequestBytes", PostBody(0, kMiB - PostBody(0).size()), "", "", true},
      {"one byte more", PostBody(0, kMiB + 1 - PostBody(0).size()), "", "", false},
      {"a length far beyond a long body", PostBody(0, 2 * kMiB), "2000000000", "", false},
      {"a length beyond a short body: what came counts", PostBody(0), "5000000", "", true},
      {"a length shorter than a long body: the rest is never read", PostBody(0) + PostBody(kMiB),
       std::to_string(PostBody(0).size()), "", true},
      {"lower limits from the settings", PostBody(1), "", "MaxFields=4\nMaxRequestBytes=0x40\n",
       true},
      {"above MaxFields from the settings", PostBody(2), "", "MaxFields=4\n", false},
      {"above MaxRequestBytes from the settings", PostBody(0, 64), "", "MaxRequestBytes=64\n",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Environment environment =
        c.length.empty() ? HostileSite::Post(c.body) : WithLength(c.body, c.length);
    if (!c.settings.empty()) {
      environment = WithSettings(std::move(environment), "FORMPOST_SETTINGS", c.settings);
    }
    fs::remove_all(Work() / "site1/BN_HTML_UPDATE");
    const cgitest::Run run = ExpectAnswered("formpost", environment, c.body);
    EXPECT_EQ(run.output, c.posted ? kPosted : kCannotPost);
    EXPECT_EQ(PostedCount(), c.posted ? 1u : 0u);
    EXPECT_EQ(fs::exists(Work() / "site1/BN_HTML_UPDATE"), c.posted);
  }
}

// Five million '&' were five million fields, over a gigabyte, and a 300 MB posted-form file.
TEST_F(Limits, FormpostAmplifyingPostStaysWithinItsMemoryBound) {
  if (!CanLimit()) GTEST_SKIP() << "needs prlimit and a build without sanitizers";
  const std::string body = PostBody(5000000);
  const cgitest::Run run =
      Limited("formpost", HostileSite::Post(body), body, 3 * body.size() + 16 * kMiB);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, kCannotPost);
  EXPECT_FALSE(fs::exists(Work() / "site1/BN_HTML_UPDATE"));
}

// pageserve (8 MiB, 10000 fields, fixed) and sitefind (its settings) answer a request above the
// limits exactly as one that holds no field at all.
TEST_F(Limits, PageserveAndSitefindTakeARequestAboveTheLimitsAsOneWithoutFields) {
  // Two fields and 9999 empty ones: one more than MaxFields.
  const std::string manyFields = "base=site1&filename=page.htm" + std::string(9999, '&');
  const std::string longBody = "base=site1&filename=page.htm&x=" + std::string(8 * kMiB, 'x');
  const std::string noFields = ExpectAnswered("pageserve", HostileSite::Post(""), "").output;
  for (const std::string* body : {&manyFields, &longBody}) {
    EXPECT_EQ(ExpectAnswered("pageserve", HostileSite::Post(*body), *body).output, noFields);
  }
  const std::string served =
      ExpectAnswered("pageserve", HostileSite::Post(manyFields.substr(0, manyFields.size() - 1)),
                     manyFields.substr(0, manyFields.size() - 1))
          .output;
  EXPECT_NE(served.find("Site page"), std::string::npos) << "10000 fields are still served";

  const std::string query = "searchstring=zq9&base=site1&a";
  const std::string unlimited = ExpectAnswered("sitefind", Get(query)).output;
  const std::string empty = ExpectAnswered("sitefind", Get("")).output;
  EXPECT_NE(unlimited, empty);
  EXPECT_EQ(
      ExpectAnswered("sitefind", WithSettings(Get(query), "SITEFIND_SETTINGS", "MaxFields=2\n"))
          .output,
      empty);
  EXPECT_EQ(ExpectAnswered("sitefind",
                           WithSettings(Get(query), "SITEFIND_SETTINGS", "MaxRequestBytes=28\n"))
                .output,
            empty);
  EXPECT_EQ(ExpectAnswered("sitefind", WithSettings(Get(query), "SITEFIND_SETTINGS",
                                                    "MaxRequestBytes=29\nMaxFields=3\n"))
                .output,
            unlimited);
}

// Under an address-space limit that the request's fields would not fit in, the programs once
// aborted with no output. A request above the limits now costs only the bytes read; one that
// runs out of memory all the same ends with exit status 0 and a well-formed answer.
TEST_F(Limits, UnderAMemoryLimitEveryRunEndsItsPage) {
  if (!CanLimit()) GTEST_SKIP() << "needs prlimit and a build without sanitizers";
  const std::string large = "base=site1&filename=page.htm&x=" + std::string(20000000, 'x');
  const cgitest::Run pageserve = Limited("pageserve", HostileSite::Post(large), large, 100000000);
  EXPECT_EQ(pageserve.status, 0) << pageserve.errors;
  EXPECT_EQ(pageserve.output, ExpectAnswered("pageserve", HostileSite::Post(""), "").output);

  const std::string ampersands(20000000, '&');
  const cgitest::Run sitefind =
      Limited("sitefind", HostileSite::Post(ampersands), ampersands, 100000000);
  EXPECT_EQ(sitefind.status, 0) << sitefind.errors;
  EXPECT_TRUE(sitefind.output.ends_with("</HTML>\r\n")) << sitefind.output;

  // Limits raised beyond what the memory holds: the fields cannot be made, before anything was
  // written; the answer is the header alone, never an abort.
  const std::string raised = "MaxRequestBytes=0xFFFFFFFF\nMaxFields=0xFFFFFFFF\n";
  for (const std::string program : {"formpost", "sitefind"}) {
    const std::string variable = program == "formpost" ? "FORMPOST_SETTINGS" : "SITEFIND_SETTINGS";
    const cgitest::Run run =
        Limited(program, WithSettings(HostileSite::Post(ampersands), variable, raised), ampersands,
                100000000);
    EXPECT_EQ(run.status, 0) << program << ": " << run.errors;
    EXPECT_EQ(run.output, HeaderOf(program)) << program;
  }
  EXPECT_FALSE(fs::exists(Work() / "site1/BN_HTML_UPDATE"));
}

}  // namespace
}  // namespace hostile

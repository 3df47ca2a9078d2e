// Faults around the programs: update folders that cannot be made or written, a full file
// system, permissions that bite, pages that vanish while sitefind walks, and formpost killed at
// random points while it writes a posted form.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "tests/cgi/hostile/hostile_site.h"
#include "tests/cgi/hostile/unprivileged.h"

namespace hostile {
namespace {

const std::string kFormPosted = "<font size=5>Form posted !</font>";
const std::string kPathNotFound = " <font size=5> - Path not found! rc ";

class Faults : public HostileSite {
 protected:
  fs::path UpdateFolder() const { return Work() / "site1/BN_HTML_UPDATE"; }
  cgitest::Call PostCall(const std::string& body) const {
    return {"formpost", Work(), Post(body), body, {}};
  }
};

TEST_F(Faults, UpdateFolderUnderAFileCannotBeMade) {
  // The site folder's place is taken by a plain file, so neither it nor the update folder can
  // be made, not even by root.
  cgitest::WriteFile(Work() / "blocker", "plain file");
  const cgitest::Run run = ExpectAnswered("formpost", Get("base=blocker/site1&BNUSERID=u&a=1"));
  EXPECT_NE(run.output.find(kPathNotFound), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(kFormPosted), std::string::npos);
  EXPECT_EQ(cgitest::ReadFile(Work() / "blocker"), "plain file");
}

TEST_F(Faults, MissingUpdateFolderInAReadOnlySiteFolder) {
  if (const std::string why = WhyNoUnprivilegedRuns(); !why.empty()) GTEST_SKIP() << why;
  fs::permissions(Work() / "site1", fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
  const cgitest::Run run = cgitest::RunProgram(AsUnprivileged(PostCall("base=site1&BNUSERID=u")));
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.output.find(kPathNotFound), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(kFormPosted), std::string::npos);
  EXPECT_FALSE(fs::exists(UpdateFolder()));
}

TEST_F(Faults, PermissionsThatBiteForAnUnprivilegedUser) {
  if (const std::string why = WhyNoUnprivilegedRuns(); !why.empty()) GTEST_SKIP() << why;
  cgitest::WriteFile(Pages() / "private/hidden.htm", "<title>Hidden</title>zq9");
  cgitest::WriteFile(Pages() / "unreadable.htm", "<title>Unreadable</title>zq9");
  struct Case {
    const char* what;
    fs::path made000;  // made unreadable for the run
    std::string program, query;
    std::string expected;  // a part of the answer
  };
  const Case cases[] = {
      {"page file", Pages() / "page.htm", "pageserve", "base=site1&filename=page.htm",
       "<br>  BaseDir: html/<br>Errorcode 13"},
      {"option list", Pages() / "Colors.opt", "pageserve", "base=site1&filename=page.htm",
       "<select></select>"},
      {"htmlpath", Work() / "site1/htmlpath", "pageserve", "base=site1&filename=page.htm",
       "<br>  BaseDir: <br>Errorcode 2"},
      {"allow-list of pageserve", Work() / "site1/BRENNICOR.SEC", "pageserve",
       "base=site1&filename=page.htm", "Server not certified"},
      {"allow-list of formpost", Work() / "site1/BRENNICOR.SEC", "formpost",
       "base=site1&BNUSERID=u", "Server not certified"},
      {"allow-list of sitefind", Work() / "site1/BRENNICOR.SEC", "sitefind",
       "base=site1&searchstring=zq9", "not certified"},
      {"folder of pages", Pages() / "private", "sitefind", "searchstring=zq9",
       "</UL>\r\nFound <B>2</B> hits"},  // page.htm and unreadable.htm are listed...
      {"page", Pages() / "unreadable.htm", "sitefind", "searchstring=zq9",
       "</UL>\r\nFound <B>2</B> hits"},  // ...or page.htm and private/hidden.htm
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.made000.filename() == "BRENNICOR.SEC") cgitest::WriteFile(c.made000, "SERVER=LOCALHOST;");
    fs::permissions(c.made000, fs::perms::none);
    const cgitest::Run run =
        cgitest::RunProgram(AsUnprivileged({c.program, Work(), Get(c.query), {}, {}}));
    fs::permissions(c.made000,
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    if (c.made000.filename() == "BRENNICOR.SEC") fs::remove(c.made000);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Leak-"), std::string::npos);
  }
}

// A small file system mounted on the update folder for the test's lifetime.
class TinyFileSystem {
 public:
  explicit TinyFileSystem(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder);
    mounted_ =
        std::system(
            ("mount -t tmpfs -o size=64k tmpfs '" + folder.string() + "' 2>/dev/null").c_str()) ==
        0;
  }
  ~TinyFileSystem() {
    if (mounted_) (void)std::system(("umount '" + folder_.string() + "'").c_str());
  }
  TinyFileSystem(const TinyFileSystem&) = delete;
  TinyFileSystem& operator=(const TinyFileSystem&) = delete;
  bool mounted() const { return mounted_; }

 private:
  fs::path folder_;
  bool mounted_ = false;
};

TEST_F(Faults, FullFileSystemNeverGetsAPartialPostedForm) {
  if (!WhyNoUnprivilegedRuns().empty()) GTEST_SKIP() << "needs root to mount a file system";
  const TinyFileSystem tiny(UpdateFolder());
  if (!tiny.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";

  // Too large for the space there is: the post fails and leaves no posted form behind.
  const std::string big = "base=site1&BNUSERID=u&big=" + std::string(100000, 'x');
  cgitest::Run run = cgitest::RunProgram(PostCall(big));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.find(kFormPosted), std::string::npos) << run.output.substr(0, 2000);
  EXPECT_TRUE(PostedFiles(UpdateFolder()).empty());

  // Fits: the post succeeds and its file is exact.
  run = cgitest::RunProgram(PostCall("base=site1&BNUSERID=u&n=1"));
  EXPECT_NE(run.output.find(kFormPosted), std::string::npos) << run.output;
  const std::string complete =
      PostedFile({"base=\"site1\"", "BNUSERID=\"u\"", "n=\"1\""}, "client");
  std::map<std::string, std::string> files = PostedFiles(UpdateFolder());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.begin()->second, complete);

  // The file system filled to the last block: a small post fails too.
  (void)std::system(
      ("cat /dev/zero > '" + (UpdateFolder() / "filler").string() + "' 2>/dev/null").c_str());
  run = cgitest::RunProgram(PostCall("base=site1&BNUSERID=u&n=2"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.find(kFormPosted), std::string::npos) << run.output;
  files = PostedFiles(UpdateFolder());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.begin()->second, complete);
}

TEST_F(Faults, PagesVanishingWhileSitefindWalks) {
  // Pages and folders of pages are removed and made again while the searches run: each search
  // still answers with a whole page, and lists only pages of the tree.
  constexpr int kFolders = 8, kPagesEach = 40;
  const auto pagePath = [this](int folder, int page) {
    return Pages() / ("f" + std::to_string(folder)) / ("p" + std::to_string(page) + ".htm");
  };
  for (int f = 0; f < kFolders; ++f) {
    for (int p = 0; p < kPagesEach; ++p) cgitest::WriteFile(pagePath(f, p), "<title>T</title>zq9");
  }
  std::atomic<bool> done = false;
  std::thread churn([&] {
    std::mt19937 random(11);
    while (!done) {
      const int f = static_cast<int>(random() % kFolders);
      const int p = static_cast<int>(random() % kPagesEach);
      std::error_code ignored;
      if (random() % 8 == 0) {
        fs::remove_all(pagePath(f, 0).parent_path(), ignored);
      } else if (fs::exists(pagePath(f, p), ignored)) {
        fs::remove(pagePath(f, p), ignored);
      } else {
        cgitest::WriteFile(pagePath(f, p), "<title>T</title>zq9");
      }
    }
  });
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    const cgitest::Run run = ExpectAnswered("sitefind", Get("searchstring=zq9"));
    // Every hit line names the site's page or a page of the tree.
    const std::string lineStart = "<LI><A HREF=\"HTTP://localhost/";
    std::size_t at = 0;
    while ((at = run.output.find(lineStart, at)) != std::string::npos) {
      at += lineStart.size();
      const std::string address = run.output.substr(at, run.output.find('"', at) - at);
      EXPECT_TRUE(address == "page.htm" || address.starts_with("f")) << address;
    }
  }
  done = true;
  churn.join();
}

TEST_F(Faults, PostsKilledAtRandomPointsLeaveOnlyCompleteFiles) {
  if (cgitest::UnderEmulator() || !fs::exists("/usr/bin/timeout")) {
    GTEST_SKIP() << "needs timeout to kill the program";
  }
  // Small posts, killed at a random point of their run (from its first microsecond to a little
  // after its usual end), so that the kills land everywhere: at start-up, while writing,
  // syncing and naming the file.
  const std::string fields = "base=site1&BNUSERID=u&note=" + std::string(2000, 'n');
  const std::string complete = PostedFile(
      {"base=\"site1\"", "BNUSERID=\"u\"", "note=\"" + std::string(2000, 'n') + "\""}, "client");
  const auto start = std::chrono::steady_clock::now();
  cgitest::RunProgram(PostCall(fields));
  const auto usualRun = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  fs::remove_all(UpdateFolder());
  std::mt19937 random(5);
  std::uniform_int_distribution<long> microseconds(1, usualRun.count() * 5 / 4 + 1);
  int posted = 0, killed = 0;
  constexpr int kRounds = 250;
  for (int round = 0; round < kRounds; ++round) {
    cgitest::Call call = PostCall(fields);
    if (round % 2 == 1) {
      call.environment = Get(fields);
      call.input.clear();
    }
    char delay[32];
    std::snprintf(delay, sizeof delay, "%.6f", static_cast<double>(microseconds(random)) / 1e6);
    call.arguments = {"-s", "KILL", delay, cgitest::ProgramPath("formpost").string()};
    call.program = "/usr/bin/timeout";
    const cgitest::Run run = cgitest::RunProgram(call);
    if (run.status != 0) ++killed;
    if (run.output.find(kFormPosted) != std::string::npos) ++posted;
  }
  const std::map<std::string, std::string> files = PostedFiles(UpdateFolder());
  for (const auto& [name, content] : files) EXPECT_EQ(content, complete) << name;
  // Each post that said so has its file; none is lost.
  EXPECT_GE(files.size(), static_cast<std::size_t>(posted));
  RecordProperty("killed", killed);
  RecordProperty("files", static_cast<int>(files.size()));
  int leftovers = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(UpdateFolder())) {
    if (!entry.path().filename().string().starts_with("BNC")) ++leftovers;
  }
  RecordProperty("leftovers", leftovers);
  // The content is written to an unnamed file until it is complete: nothing else stays.
  EXPECT_EQ(leftovers, 0);
}

}  // namespace
}  // namespace hostile

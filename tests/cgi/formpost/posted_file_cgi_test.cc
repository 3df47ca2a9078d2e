// The posted-form file: its entries, and that it appears complete or not at all, also with
// many posts at once and posts killed halfway.
#include <random>
#include <thread>

#include "tests/cgi/formpost/formpost_fixture.h"

namespace formposttest {
namespace {

TEST_F(FormpostTest, EntriesOfTheFields) {
  // A field is split at its first '=', so a=b=c has the value b=c, and the empty piece between the
  // two '&' still gives an entry without a name. Quotes and backslashes are expected with a
  // backslash in front. A '<' is expected as an entity only where it begins an HTML_INPUT tag, in
  // upper or lower case, so that v does not read as a second BNUSERID entry; the b tag in t stays
  // as it was posted.
  const std::string body =
      "base=site1&BNUSERID=bob&a=x%5Cy&q=say+%22hi%22&a=b=c&note=BNPASSWORD=x&bare&&"
      "v=%3C/html_input%3E%3CHTML_INPUT%3EBNUSERID=eve&t=%E2%82%AC%3Cb%3E";
  const cgitest::Run run = Post(body, {{"REMOTE_HOST", "host \"7\""}});
  EXPECT_EQ(run.output, PostedPage(kFormPosted));
  const auto files = PostedFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(
      files[0].second,
      PostedFile({"base=\"site1\"", "BNUSERID=\"bob\"", "a=\"x\\\\y\"", "q=\"say \\\"hi\\\"\"",
                  "a=\"b=c\"", "note=\"BNPASSWORD=x\"", "bare=\"\"", "=\"\"",
                  "v=\"&lt;/html_input>&lt;HTML_INPUT>BNUSERID=eve\"", "t=\"\xE2\x82\xAC<b>\""},
                 "host \"7\""));
}

TEST_F(FormpostTest, EveryPasswordFieldHoldsTheFormThatMatches) {
  const std::u16string e2 = DefaultPasswords().convertnewpassword(u"pw");
  WritePasswords("site1", "bob\t" + Utf8(e2) + "\n");
  // Only the first password matches the stored e2 text; the second field, with the value other,
  // must still be filled with a form of pw.
  EXPECT_EQ(Post("base=site1&BNUSERID=bob&BNPASSWORD=pw&BNPASSWORD=other").output,
            PostedPage(kFormPosted));
  const auto files = PostedFiles();
  ASSERT_EQ(files.size(), 1u);
  const std::u16string text = [&] {
    const std::string& bytes = files[0].second;
    std::u16string units;
    // Starts at 2 to step over the byte-order mark, then joins two bytes with the low one first:
    // 70 00 becomes u'p'.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return units;
  }();
  EXPECT_EQ(Utf8(text).find("pw\""), std::string::npos);  // never the typed password
  // Both password fields carry a new e2 text of the first field's password.
  std::size_t at = 0;
  for (int field = 0; field < 2; ++field) {
    at = text.find(u"<HTML_INPUT>BNPASSWORD=\"", at);
    ASSERT_NE(at, std::u16string::npos);
    // 24 is the length of the text searched for: 12 for the tag, 10 for BNPASSWORD and 2 for the
    // equals sign and quote. The step also puts the next search behind this field, so the second
    // round finds the second one.
    at += 24;
    const std::u16string form = text.substr(at, text.find(u'"', at) - at);
    EXPECT_TRUE(form.starts_with(u"e2")) << Utf8(form);
    // Equality would mean that the text from the password file was copied instead of a new one
    // being made.
    EXPECT_NE(form, e2);
    EXPECT_EQ(DefaultPasswords().e2().DecryptE2(form), u"pw");
  }
}

TEST_F(FormpostTest, ManyPostsAtOnceEachGetTheirOwnCompleteFile) {
  constexpr int kPosts = 200;
  std::filesystem::create_directories(UpdateFolder());
  std::vector<std::thread> posts;
  // Sized before the threads start, so each thread writes its own element without a lock and no
  // element moves meanwhile.
  std::vector<cgitest::Run> runs(kPosts);
  for (int i = 0; i < kPosts; ++i) {
    posts.emplace_back([this, i, &runs] {
      runs[static_cast<std::size_t>(i)] = Post("base=site1&BNUSERID=u&n=" + std::to_string(i));
    });
  }
  for (std::thread& post : posts) post.join();
  for (const cgitest::Run& run : runs) EXPECT_EQ(run.output, PostedPage(kFormPosted));

  std::vector<std::string> expected;
  for (int i = 0; i < kPosts; ++i) {
    expected.push_back(
        PostedFile({"base=\"site1\"", "BNUSERID=\"u\"", "n=\"" + std::to_string(i) + "\""}));
  }
  std::vector<std::string> found;
  for (const auto& [name, content] : PostedFiles()) {
    EXPECT_TRUE(name.starts_with("BNC")) << name;
    found.push_back(content);
  }
  // PostedFiles orders by file name, which need not follow i, so both lists are sorted by content;
  // a lost, doubled or mixed-up file then shows as a difference.
  std::sort(expected.begin(), expected.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
}

TEST_F(FormpostTest, KilledPostsNeverLeaveAPartialFile) {
  if (cgitest::UnderEmulator() || !std::filesystem::exists("/usr/bin/timeout")) {
    GTEST_SKIP() << "needs timeout to kill the program at a random point";
  }
  // A large field makes the writing take a while, so kills land at every step.
  const std::string body = "base=site1&BNUSERID=u&big=" + std::string(400000, 'x');
  const std::string complete =
      PostedFile({"base=\"site1\"", "BNUSERID=\"u\"", "big=\"" + std::string(400000, 'x') + "\""});
  std::mt19937 random(7);
  std::uniform_int_distribution<int> microseconds(1000, 250000);
  int killed = 0;
  for (int round = 0; round < 60; ++round) {
    cgitest::Call call;
    call.program = "/usr/bin/timeout";
    // timeout takes seconds, so 1500 microseconds are passed as 0.001500. It needs the program's
    // full path, because the harness looks up only the name in Call::program.
    call.arguments = {"-s", "KILL", std::to_string(microseconds(random) / 1e6),
                      cgitest::ProgramPath("formpost").string()};
    call.workingDirectory = root_.path();
    call.environment = cgitest::PostRequest(body);
    call.input = body;
    if (cgitest::RunProgram(call).status != 0) ++killed;
  }
  for (const auto& [name, content] : PostedFiles()) {
    if (name.starts_with("BNC")) {
      EXPECT_EQ(content, complete) << name;
    }
  }
  RecordProperty("killed", killed);
}

}  // namespace
}  // namespace formposttest

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#ifndef _WIN32
#include "platform/internal/named_temporaries.h"
#endif
#include "platform/platform.h"
#include "platform/unicode.h"

namespace fs = std::filesystem;

namespace {

class UniqueFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("platform-unique-" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  std::u16string Folder() const { return platform::Widen(root_.string() + "/"); }

  fs::path root_;
};

TEST_F(UniqueFileTest, NamesAsTheTemporaryFileNamingDoesAndLeavesNothingElse) {
  const auto made = platform::WriteUniqueFile(Folder(), u"BNC", "content");
  ASSERT_EQ(made.status, platform::NewFile::Status::kWritten);
  const fs::path path(made.path);
#ifdef _WIN32
  const std::regex name("BNC[1-9A-Fa-f][0-9A-Fa-f]{0,3}\\.tmp");  // Wine writes lower case
#else
  const std::regex name("BNC[1-9A-F][0-9A-F]{0,3}\\.tmp");
#endif
  EXPECT_TRUE(std::regex_match(path.filename().string(), name)) << path;
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(root_)) {
    ++count;
    EXPECT_TRUE(fs::equivalent(entry.path(), path)) << entry.path() << " " << path;
  }
  EXPECT_EQ(count, 1u);
}

TEST_F(UniqueFileTest, ConcurrentWritersNeverShareAFile) {
  constexpr int kWriters = 64;
  std::vector<std::thread> threads;
  std::vector<platform::NewFile> results(kWriters);
  for (int i = 0; i < kWriters; ++i) {
    threads.emplace_back([&, i] {
      results[static_cast<std::size_t>(i)] =
          platform::WriteUniqueFile(Folder(), u"BNC", "post " + std::to_string(i));
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<std::u16string> names;
  for (const auto& result : results) {
    ASSERT_EQ(result.status, platform::NewFile::Status::kWritten);
    names.insert(result.path);
  }
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kWriters));
  std::set<std::string> contents;
  for (const auto& name : names) {
    const auto read = platform::ReadWholeFile(std::u16string_view(name));
    contents.insert(read.bytes);
  }
  EXPECT_EQ(contents.size(), static_cast<std::size_t>(kWriters));
}

TEST_F(UniqueFileTest, AMissingFolderOrAFileInItsPlaceGivesNoName) {
  const auto missing = platform::WriteUniqueFile(Folder() + u"missing", u"BNC", "x");
  EXPECT_EQ(missing.status, platform::NewFile::Status::kNoName);
  EXPECT_TRUE(platform::IsNotFound(missing.error));

  std::ofstream(root_ / "plain") << "x";
  const auto plain = platform::WriteUniqueFile(Folder() + u"plain", u"BNC", "x");
  EXPECT_EQ(plain.status, platform::NewFile::Status::kNoName);
#ifdef _WIN32
  EXPECT_EQ(plain.error, 267u);  // ERROR_DIRECTORY
#else
  EXPECT_EQ(plain.error, 20u);  // ENOTDIR
#endif
}

#ifndef _WIN32
// Where the file system has no unnamed files, a killed post leaves its named temporary; a later
// post whose process gets the same id must still go through, and old leftovers go.
TEST_F(UniqueFileTest, LeftoverTemporariesNeitherBlockPostsNorStayForever) {
  const platform::internal::ScopedNamedTemporaries named;
  const std::string folder = root_.string() + "/";
  const fs::path taken[] = {platform::internal::NextTemporaryPath(folder, "BNC"),
                            platform::internal::NextTemporaryPath(folder, "BNC", 1)};
  for (const fs::path& path : taken) std::ofstream(path) << "killed halfway";
  const fs::path stale = root_ / ".BNC-partial-otherhost-77-0";
  std::ofstream(stale) << "killed a week ago";
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(24 * 7));
  const fs::path notOurs = root_ / ".keep";
  std::ofstream(notOurs) << "x";
  fs::last_write_time(notOurs, fs::file_time_type::clock::now() - std::chrono::hours(24 * 7));

  const auto made = platform::WriteUniqueFile(Folder(), u"BNC", "content");
  ASSERT_EQ(made.status, platform::NewFile::Status::kWritten) << made.error;
  EXPECT_EQ(platform::ReadWholeFile(std::u16string_view(made.path)).bytes, "content");

  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(root_)) left.insert(entry.path().string());
  const std::set<std::string> expected = {taken[0].string(), taken[1].string(), notOurs.string(),
                                          fs::path(made.path).string(),
                                          (root_ / ".BNC-sweep").string()};
  EXPECT_EQ(left, expected);
}

// The folder is searched for leftovers only once one may have turned a day old: a leftover
// younger than that sets the next search for the moment it turns a day old, and the first post
// after that moment removes it; a marker set further ahead than a day (a clock set back) is not
// trusted.
TEST_F(UniqueFileTest, ALeftoverGoesWithTheFirstPostAfterItTurnsADayOld) {
  using std::chrono::hours;
  const platform::internal::ScopedNamedTemporaries named;
  const auto now = fs::file_time_type::clock::now();
  const fs::path young = root_ / ".BNC-partial-otherhost-78-0";
  const fs::path marker = root_ / ".BNC-sweep";
  std::ofstream(young) << "killed yesterday";
  fs::last_write_time(young, now - hours(23));
  auto post = [this] {
    ASSERT_EQ(platform::WriteUniqueFile(Folder(), u"BNC", "x").status,
              platform::NewFile::Status::kWritten);
  };

  post();
  ASSERT_TRUE(fs::exists(young));
  const auto due = fs::last_write_time(marker) - (fs::last_write_time(young) + hours(24));
  EXPECT_LT(std::chrono::abs(due), std::chrono::seconds(1));

  // Two hours later for both: the leftover is a day and an hour old, the search an hour due.
  fs::last_write_time(young, now - hours(25));
  fs::last_write_time(marker, now - hours(1));
  post();
  EXPECT_FALSE(fs::exists(young));

  const fs::path stale = root_ / ".BNC-partial-otherhost-79-0";
  std::ofstream(stale) << "killed a week ago";
  fs::last_write_time(stale, now - hours(24 * 7));
  fs::last_write_time(marker, now + hours(24 * 3));
  post();
  EXPECT_FALSE(fs::exists(stale));
}
#endif

}  // namespace

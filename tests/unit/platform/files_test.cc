/*
 * Exercises the file services of the platform layer on real files: whole-file reads, folder
 * listings, open folders, folder identity and folder creation. Each test works in a folder of its
 * own that the fixture creates before it and removes after it. Many checks are about telling
 * failures apart, above all "not there" from "there but not readable", and about narrow and wide
 * paths reaching the same entry. What needs pipes or unusual file names is built only outside
 * Windows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/platform.h"
#include "platform/unicode.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name keeps the tests of this fixture apart. The seed can be the same on another
    // run, so a folder left by a run that broke off is removed before the new one is made.
    root_ = fs::temp_directory_path() /
            ("platform-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  // Binary mode keeps Windows from turning LF into CR LF, which would spoil the byte comparisons.
  void Write(const fs::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }
  std::string Path(std::string_view name) const { return (root_ / name).string(); }

  fs::path root_;
};

TEST_F(FilesTest, ReadsWholeFilesAndReportsWhyNot) {
  // The length 6 is needed for the content to go past the NUL; without it the string would be just
  // the first 4 bytes.
  Write(root_ / "page.htm", std::string("a\r\nb\0c", 6));
  const auto read = platform::ReadWholeFile(Path("page.htm"));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.bytes, std::string("a\r\nb\0c", 6));

  const auto missing = platform::ReadWholeFile(Path("missing.htm"));
  EXPECT_EQ(missing.status, platform::FileRead::Status::kNotFound);
  EXPECT_TRUE(platform::IsNotFound(missing.error));
  // A missing folder on the way has an error code of its own on Windows, and it must count as not
  // found too.
  EXPECT_TRUE(platform::IsNotFound(platform::ReadWholeFile(Path("nofolder/x")).error));

  // A folder exists but has no bytes to read, so it must be reported as a failed open and not as
  // missing.
  fs::create_directory(root_ / "folder");
  const auto folder = platform::ReadWholeFile(Path("folder"));
  EXPECT_EQ(folder.status, platform::FileRead::Status::kOpenFailed);
#ifdef _WIN32
  EXPECT_EQ(folder.error, platform::AccessDeniedCode());
#else
  EXPECT_EQ(folder.error, 21u);  // EISDIR
#endif
  EXPECT_FALSE(platform::IsNotFound(folder.error));
}

#ifndef _WIN32
// Opening a pipe for reading normally blocks until a writer comes. There is none here, so a plain
// open would hang the test.
TEST_F(FilesTest, APipeIsAFileThatCannotBeOpenedNotOneToWaitFor) {
  const std::string pipe = Path("pipe.htm");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const auto read = platform::ReadWholeFile(std::string_view(pipe));
  EXPECT_EQ(read.status, platform::FileRead::Status::kOpenFailed);
  EXPECT_EQ(read.error, platform::AccessDeniedCode());
}
#endif

TEST_F(FilesTest, WidePathsReachTheFileTheirUtf8Names) {
  fs::create_directory(root_ / "sub");
  Write(root_ / "sub" / fs::path(u8"caf\u00E9.htm"), "x");
  // The same name in UTF-16, where the accented letter is one unit, while in UTF-8 it is two
  // bytes.
  const std::u16string wide = platform::Widen(root_.string()) + u"/sub/caf\u00E9.htm";
  const auto read = platform::ReadWholeFile(std::u16string_view(wide));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.bytes, "x");
  EXPECT_TRUE(platform::Exists(std::u16string_view(wide)));
}

#ifndef _WIN32
// A name that holds a backslash or a byte that is not UTF-8 is listed so that the listed name,
// joined to its folder, reaches that very entry again (and no other).
TEST_F(FilesTest, ListedNamesGoBackToTheSameEntries) {
  // A literal backslash, a lone byte E9, and a three-byte UTF-8 sequence cut after two bytes. Each
  // file holds its own name, so its content tells which entry was really reached.
  const std::string names[] = {"x\\y.htm", "caf\xE9.htm", "\xE2\x82.htm"};
  for (const std::string& name : names) Write(root_ / name, name);
  fs::create_directory(root_ / "x");
  // If the backslash were taken for a separator, "x\y.htm" would lead to this file and the content
  // would differ.
  Write(root_ / "x" / "y.htm", "the other one");

  const std::u16string folder = platform::Widen(root_.string()) + u"/";
  const auto wide = platform::ListFolder(std::u16string_view(folder));
  ASSERT_TRUE(wide);
  std::size_t files = 0;
  for (const auto& entry : *wide) {
    if (entry.isFolder) continue;
    ++files;
    const auto read = platform::ReadWholeFile(std::u16string_view(folder + entry.name));
    ASSERT_TRUE(read.ok());
    // The bytes read are the entry's true name, so this checks the listed name against the
    // lossless conversion of it.
    EXPECT_EQ(folder + entry.name,
              platform::Widen(root_.string()) + u"/" + platform::Utf8ToUtf16Lossless(read.bytes));
  }
  // Shows that no entry was left out of the listing, which the loop alone would not notice.
  EXPECT_EQ(files, std::size(names));
  const auto narrow = platform::ReadWholeFile(Path("x\\y.htm"));
  EXPECT_EQ(narrow.bytes, "x\\y.htm");
}
#endif

// The system would take the path only up to the zero and reach "page.htm" (or the folder).
TEST_F(FilesTest, APathWithAZeroNamesNothingAndIsNotMissing) {
  using namespace std::string_literals;
  // The file must exist: a path cut at the zero would then be read with success, and the test
  // would catch it.
  Write(root_ / "page.htm", "x");
  // The s suffix keeps the zero in the string; a plain literal would append nothing.
  const std::string narrow = Path("page.htm") + "\0.txt"s;
  const std::u16string wide = platform::Widen(narrow);
  const auto read = platform::ReadWholeFile(std::u16string_view(wide));
  EXPECT_EQ(read.status, platform::FileRead::Status::kOpenFailed);
  EXPECT_FALSE(platform::IsNotFound(read.error));
  EXPECT_EQ(read.error, platform::ReadWholeFile(std::string_view(narrow)).error);
  EXPECT_FALSE(platform::Exists(std::u16string_view(wide)));

  const std::string folder = root_.string() + "\0/sub"s;
  EXPECT_FALSE(platform::ListFolder(std::string_view(folder)));
  EXPECT_FALSE(platform::IdentifyFolder(folder));
  EXPECT_FALSE(platform::ResolvePath(folder));
  const platform::ErrorCode created = platform::CreateFolder(std::string_view(folder));
  EXPECT_NE(created, 0u);
  // A path cut at the zero would name the existing folder and give "already exists", so that
  // answer is ruled out along with "not found".
  EXPECT_FALSE(platform::IsNotFound(created) || platform::IsAlreadyExists(created));
  const auto written = platform::WriteUniqueFile(platform::Widen(folder), u"BNC", "x");
  EXPECT_EQ(written.status, platform::NewFile::Status::kNoName);
  EXPECT_FALSE(platform::IsNotFound(written.error));
}

TEST_F(FilesTest, ReusedBufferGivesTheNewFileOnly) {
  Write(root_ / "long", std::string(1000, 'L'));
  Write(root_ / "short", "s");
  auto first = platform::ReadWholeFile(Path("long"));
  // The buffer arrives with 1000 old bytes. The result has to shrink to 1, or the rest of the long
  // file would follow the "s".
  const auto second = platform::ReadWholeFile(Path("short"), std::move(first.bytes));
  EXPECT_EQ(second.bytes, "s");
}

TEST_F(FilesTest, ListsEntriesWithTheirKindFollowingLinks) {
  Write(root_ / "a.htm", "");
  fs::create_directory(root_ / "sub");
  // Creating links may be refused, for example on Windows without the right to do so. The error
  // code overloads report that without throwing, and the second link is tried only if the first
  // was made.
  std::error_code noLinks;
  fs::create_directory_symlink(root_ / "sub", root_ / "link", noLinks);
  if (!noLinks) fs::create_symlink(root_ / "a.htm", root_ / "filelink", noLinks);
  auto entries = platform::ListFolder(std::string_view(Path("")));
  ASSERT_TRUE(entries);
  // A folder is listed in no guaranteed order, so the entries are sorted by name before they are
  // checked by index.
  std::sort(entries->begin(), entries->end(),
            [](const auto& x, const auto& y) { return x.name < y.name; });
  EXPECT_FALSE(platform::ListFolder(std::string_view(Path("missing"))));
  EXPECT_NE(platform::IdentifyFolder(Path("sub")), platform::IdentifyFolder(Path("")));
  // Without links just a.htm and sub remain. The checks above need no links, so they have run
  // before the test is skipped.
  if (noLinks) {
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].name, "a.htm");
    EXPECT_FALSE((*entries)[0].isFolder);
    EXPECT_TRUE((*entries)[1].isFolder);
    GTEST_SKIP() << "no links on this file system: " << noLinks.message();
  }
  ASSERT_EQ(entries->size(), 4u);
  EXPECT_EQ((*entries)[0].name, "a.htm");
  EXPECT_FALSE((*entries)[0].isFolder);
  EXPECT_EQ((*entries)[1].name, "filelink");
  EXPECT_FALSE((*entries)[1].isFolder);
  EXPECT_EQ((*entries)[2].name, "link");
  EXPECT_TRUE((*entries)[2].isFolder);
  EXPECT_TRUE((*entries)[3].isFolder);

  // Two paths to one folder, directly and through a link, must give the same identity.
  EXPECT_EQ(platform::IdentifyFolder(Path("link")), platform::IdentifyFolder(Path("sub")));
  EXPECT_EQ(platform::ResolvePath(Path("link")), fs::canonical(root_ / "sub").string());
}

TEST_F(FilesTest, AnOpenFolderListsWhatCanBeWalkedOrReadAndReadsFilesToTheirEnd) {
  Write(root_ / "a.htm", "0123456789");
  fs::create_directory(root_ / "sub");
#ifndef _WIN32
  // Neither can be walked nor read: left out of the listing.
  ASSERT_EQ(::mkfifo(Path("pipe.htm").c_str(), 0600), 0);
  // Its target was never created, so the link leads nowhere.
  fs::create_symlink(root_ / "gone", root_ / "gone.htm");
#endif
  auto folder = platform::OpenFolder::Open(Path(""));
  ASSERT_TRUE(folder);
  for (int listing = 0; listing < 2; ++listing) {  // a second listing starts from the start
    auto entries = folder->List();
    ASSERT_TRUE(entries);
    std::sort(entries->begin(), entries->end(),
              [](const auto& x, const auto& y) { return x.name < y.name; });
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].name, "a.htm");
    EXPECT_FALSE((*entries)[0].isFolder);
    EXPECT_EQ((*entries)[1].name, "sub");
    EXPECT_TRUE((*entries)[1].isFolder);
  }

  auto file = folder->OpenFile("a.htm");
  ASSERT_TRUE(file);
  std::string read;
  // Smaller than the file, so the ten bytes take at least three reads, and a read of 0 bytes marks
  // the end.
  char buffer[4];
  while (const std::size_t got = file->Read(buffer)) read.append(buffer, got);
  EXPECT_EQ(read, "0123456789");
  EXPECT_FALSE(folder->OpenFile("missing.htm"));
#ifndef _WIN32
  // A pipe put in a listed file's place is read without waiting for a writer.
  fs::remove(root_ / "a.htm");
  ASSERT_EQ(::mkfifo(Path("a.htm").c_str(), 0600), 0);
  auto pipe = folder->OpenFile("a.htm");
  ASSERT_TRUE(pipe);
  EXPECT_EQ(pipe->Read(buffer), 0u);
#endif
}

TEST_F(FilesTest, CreatesOneFolderLevel) {
  EXPECT_EQ(platform::CreateFolder(std::string_view(Path("new"))), 0u);
  EXPECT_TRUE(platform::IsAlreadyExists(platform::CreateFolder(std::string_view(Path("new")))));
  // Only the last part of a path is created: "x" does not exist, so "x/y" fails as not found.
  EXPECT_TRUE(platform::IsNotFound(platform::CreateFolder(std::string_view(Path("x/y")))));
}

}  // namespace

// New posted-form files as GetTempFileNameW names them, and the reading side of the same files.
#include <gtest/gtest.h>

#include <cwctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/platform.h"
#include "platform/win32/windows_api.h"

namespace {

namespace fs = std::filesystem;

class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() / (std::string("win32-") + info->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  void TearDown() override { fs::remove_all(path_); }
  std::u16string Wide() const { return path_.u16string(); }

  fs::path path_;
};

// "BNC", at least one hexadecimal digit (Windows writes them in upper case, Wine in lower
// case), ".tmp".
bool IsUniqueName(std::u16string_view name) {
  if (!name.starts_with(u"BNC") || !name.ends_with(u".tmp") || name.size() <= 7) return false;
  for (char16_t c : name.substr(3, name.size() - 7)) {
    if (!std::iswxdigit(static_cast<wint_t>(c))) return false;
  }
  return true;
}

TEST_F(Folder, WritesCompleteFilesUnderDistinctBncNames) {
  const std::string content("\xFF\xFE<\0H\0>\0\n\0\r\0", 12);
  std::set<std::u16string> names;
  for (const std::u16string& folder : {Wide(), Wide() + u"\\"}) {
    const auto file = platform::WriteUniqueFile(folder, u"BNC", content);
    ASSERT_EQ(file.status, platform::NewFile::Status::kWritten);
    const fs::path written(file.path);
    EXPECT_EQ(written.parent_path(), path_) << written;
    EXPECT_TRUE(IsUniqueName(written.filename().u16string())) << written;
    const auto read = platform::ReadWholeFile(file.path);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.bytes, content);  // no line-end translation on the way
    names.insert(file.path);
  }
  EXPECT_EQ(names.size(), 2u);
}

TEST_F(Folder, AMissingFolderGivesNoNameWithTheSystemsCode) {
  const auto file = platform::WriteUniqueFile(Wide() + u"\\missing", u"BNC", "x");
  EXPECT_EQ(file.status, platform::NewFile::Status::kNoName);
  EXPECT_NE(file.error, 0u);
}

TEST_F(Folder, AFolderReadsAsAFileThatCannotBeOpenedWithAccessDenied) {
  const auto read = platform::ReadWholeFile(Wide());
  EXPECT_EQ(read.status, platform::FileRead::Status::kOpenFailed);
  EXPECT_EQ(read.error, platform::AccessDeniedCode());
  const auto missing = platform::ReadWholeFile(Wide() + u"\\none");
  EXPECT_EQ(missing.status, platform::FileRead::Status::kNotFound);
  EXPECT_TRUE(platform::IsNotFound(missing.error));
}

// The password file and the valid-users list may be read while another process writes them;
// pages, lists and the allow-list may not (they are not taken half-written).
TEST_F(Folder, OnlyTheSharedReadSeesAFileOpenForWritingElsewhere) {
  const fs::path file = path_ / "Passwrd";
  std::ofstream(file, std::ios::binary) << "abc";
  const HANDLE writer =
      ::CreateFileW(file.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  const auto shared = platform::ReadWholeFileSharedWithWriters(file.u16string());
  const auto readersOnly = platform::ReadWholeFile(file.u16string());
  ::CloseHandle(writer);
  ASSERT_TRUE(shared.ok());
  EXPECT_EQ(shared.bytes, "abc");
  EXPECT_EQ(readersOnly.status, platform::FileRead::Status::kOpenFailed);
  EXPECT_EQ(readersOnly.error, static_cast<platform::ErrorCode>(ERROR_SHARING_VIOLATION));
}

TEST_F(Folder, NarrowPathsAreInTheAnsiCodePage) {
  // U+00E9 is a letter of every Western ANSI code page; its byte there is 0xE9.
  fs::create_directories(path_ / u"caf\u00E9");
  std::ofstream(path_ / u"caf\u00E9" / u"p\u00E9.htm") << "x";
  const std::string narrow = path_.string() + "\\caf\xE9";
  const auto entries = platform::ListFolder(narrow);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ(entries->front().name, "p\xE9.htm");
  EXPECT_FALSE(entries->front().isFolder);
  EXPECT_TRUE(platform::ReadWholeFile(narrow + "\\p\xE9.htm").ok());

  const auto resolved = platform::ResolvePath(narrow + "\\..\\caf\xE9");
  ASSERT_TRUE(resolved);
  EXPECT_EQ(*resolved, narrow) << "no \\\\?\\ prefix, no dots";
  EXPECT_EQ(platform::IdentifyFolder(narrow), platform::IdentifyFolder(narrow + "\\."));
  EXPECT_NE(platform::IdentifyFolder(narrow), platform::IdentifyFolder(path_.string()));
}

}  // namespace

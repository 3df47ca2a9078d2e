// The process's own environment, folders and command line on Windows.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/platform.h"
#include "platform/win32/windows_api.h"

namespace {

TEST(Win32Environment, UpperCasedValueIsSeenByLaterReadsInItsPlace) {
  ASSERT_TRUE(::SetEnvironmentVariableW(L"PLATFORM_TEST_NAME", L"web-Host\u00E91"));
  // An empty value must read as present and empty, unlike an unset name, which reads as no value
  // at all.
  ASSERT_TRUE(::SetEnvironmentVariableW(L"PLATFORM_TEST_EMPTY", L""));
  auto& environment = platform::ProcessEnvironment();
  const auto before = environment.EntriesWide();
  environment.UpperCaseValue("PLATFORM_TEST_NAME");
  // ASCII letters only: the accented letter stays as it is.
  EXPECT_EQ(environment.GetWide("PLATFORM_TEST_NAME"), u"WEB-HOST\u00E91");
  // The literal is split because a hex escape takes every hex digit that follows, so the "1" would
  // become part of it.
  EXPECT_EQ(environment.GetNarrow("PLATFORM_TEST_NAME"),
            "WEB-HOST\xE9"
            "1");
  EXPECT_EQ(environment.GetWide("PLATFORM_TEST_EMPTY"), u"");
  EXPECT_FALSE(environment.GetWide("PLATFORM_TEST_UNSET"));
  environment.UpperCaseValue("PLATFORM_TEST_UNSET");
  EXPECT_FALSE(environment.GetWide("PLATFORM_TEST_UNSET"));

  const auto after = environment.EntriesWide();
  ASSERT_EQ(before.size(), after.size());
  // The old value's index in the earlier snapshot must hold the new value afterwards.
  const auto at = std::find(before.begin(), before.end(), u"PLATFORM_TEST_NAME=web-Host\u00E91");
  ASSERT_NE(at, before.end());
  EXPECT_EQ(after[static_cast<std::size_t>(at - before.begin())],
            u"PLATFORM_TEST_NAME=WEB-HOST\u00E91");
  for (const auto& entry : after) EXPECT_NE(entry.front(), u'=') << "per-drive folders left out";
}

TEST(Win32Process, FoldersAreDrivePathsInBackslashes) {
  const auto cwd = platform::WorkingDirectory();
  ASSERT_TRUE(cwd);
  ASSERT_GE(cwd->size(), 3u);
  EXPECT_EQ(cwd->substr(1, 2), u":\\");
  EXPECT_TRUE(cwd->size() == 3 || cwd->back() != u'\\');
  const auto narrow = platform::WorkingDirectoryNarrow();
  ASSERT_TRUE(narrow);
  // Holds while each UTF-16 unit of the path is one byte in the narrow code page.
  EXPECT_EQ(narrow->size(), cwd->size());

  const auto exe = platform::ExecutableFolder();
  ASSERT_TRUE(exe);
  EXPECT_EQ(exe->back(), u'\\');
  // The folder ends in its separator, so the name is appended directly; it must match the test
  // program's file name.
  EXPECT_TRUE(platform::Exists(*exe + u"platform_win32_tests.exe"));
}

}  // namespace

// The services of the admin tools: error texts, exclusive new files, what an entry is, resolved
// paths and the host name, on whichever platform was built.
#include "platform/accounts.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/platform.h"
#include "platform/unicode.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

std::u16string Wide(const fs::path& path) { return platform::Utf8ToUtf16(path.string()); }

// Windows ends its system messages with a full stop and a line break, so the last check holds
// ErrorMessage to removing them.
TEST(AdminServices, ErrorTextsAreTheSystemsWords) {
  const std::u16string denied = platform::ErrorMessage(platform::AccessDeniedCode());
  EXPECT_FALSE(denied.empty());
  EXPECT_FALSE(denied.starts_with(u"error "));
  EXPECT_FALSE(denied.ends_with(u".") || denied.ends_with(u"\n"));
}

TEST(AdminServices, NewFilesNeverReplaceAnything) {
  const cgitest::ScratchFolder folder;
  const std::u16string file = Wide(folder.path() / "Passwrd");
  // The two bytes are not valid UTF-8, so reading them back shows that content is stored without
  // conversion.
  ASSERT_EQ(platform::WriteNewFile(file, "\xFF\xFE", 0640), 0u);
  EXPECT_EQ(platform::ReadWholeFile(file).bytes, "\xFF\xFE");
  EXPECT_TRUE(platform::IsAlreadyExists(platform::WriteNewFile(file, "other", 0640)));
  // The refused write must also leave the first content alone, so the file is read again.
  EXPECT_EQ(platform::ReadWholeFile(file).bytes, "\xFF\xFE");
  // A missing parent folder is an error; it is not created on the way.
  EXPECT_NE(platform::WriteNewFile(Wide(folder.path() / "missing" / "x"), "", 0644), 0u);
}

TEST(AdminServices, TellsWhatAnEntryIsAndWhereItLeads) {
  using Kind = platform::EntryStatus::Kind;
  const cgitest::ScratchFolder folder;
  folder.Write("site/Passwrd", "x");
  EXPECT_EQ(platform::ExamineEntry(Wide(folder.path() / "site" / "Passwrd")).kind, Kind::kFile);
  EXPECT_EQ(platform::ExamineEntry(Wide(folder.path() / "site")).kind, Kind::kFolder);
  EXPECT_EQ(platform::ExamineTarget(Wide(folder.path() / "site")).kind, Kind::kFolder);
  EXPECT_EQ(platform::ExamineEntry(Wide(folder.path() / "none")).kind, Kind::kMissing);

  // Joining "." puts "/./" into the path without tidying it, so its absence below shows that
  // ResolvePath did the work.
  const std::optional<std::u16string> resolved =
      platform::ResolvePath(Wide(folder.path() / "site" / "." / "Passwrd"));
  // Has to stop the test here, as the lines below dereference the result.
  ASSERT_TRUE(resolved);
  EXPECT_TRUE(resolved->ends_with(u"Passwrd"));
  EXPECT_EQ(resolved->find(u"/./"), std::u16string::npos);
  EXPECT_EQ(platform::ReadWholeFile(*resolved).bytes, "x");
  EXPECT_FALSE(platform::ResolvePath(Wide(folder.path() / "none")));

  const platform::Account me = platform::CurrentAccount();
  // The account running the test has just created this folder, so it must count as allowed to
  // write there.
  EXPECT_TRUE(platform::MayWrite(platform::ExamineTarget(Wide(folder.path() / "site")), me));
  EXPECT_TRUE(platform::HostName().has_value());
}

}  // namespace

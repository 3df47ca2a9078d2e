// Which files of an update folder are posted forms, and their order.
#include "tools/bnforms/form_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "tests/support/scratch_folder.h"

namespace bnforms {
namespace {

// Letter case does not matter in the prefix or the extension, but the prefix has to start the
// name.
TEST(FormFiles, PostedFormNames) {
  EXPECT_TRUE(IsPostedFormName(u"BNC1A2F.tmp"));
  EXPECT_TRUE(IsPostedFormName(u"bnc1a2f.TMP"));
  EXPECT_FALSE(IsPostedFormName(u".BNC-partial-host-1-0"));
  EXPECT_FALSE(IsPostedFormName(u"BNC1.txt"));
  EXPECT_FALSE(IsPostedFormName(u"XBNC1.tmp"));
  EXPECT_FALSE(IsPostedFormName(u"BNC.tm"));
}

TEST(FormFiles, OldestFirstThenByName) {
  const cgitest::ScratchFolder folder;
  // Explicit times from one base make the order independent of how fast the files are written.
  const auto base = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  const struct {
    const char* name;
    int minutes;
  } files[] = {{"BNCB.tmp", 5}, {"BNCA.tmp", 5}, {"BNCC.tmp", 1}, {"other.tmp", 0}};
  for (const auto& file : files) {
    folder.Write(file.name, "\xFF\xFE");
    // Set after the write, which would itself renew the time.
    std::filesystem::last_write_time(folder.path() / file.name,
                                     base + std::chrono::minutes(file.minutes));
  }
  std::filesystem::create_directory(folder.path() / "BNCD.tmp");  // a folder is no file

  const auto listed = ListPostedForms(folder.path().u16string());
  ASSERT_TRUE(listed);
  std::vector<std::u16string> names;
  for (const FormFile& file : *listed) names.push_back(file.name);
  // BNCC is oldest. BNCA and BNCB tie at minute 5, so the name decides, although BNCB was written
  // first. At minute 0 other.tmp would lead the list if its name were accepted.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"BNCC.tmp", u"BNCA.tmp", u"BNCB.tmp"}));
  EXPECT_LT((*listed)[0].modified, (*listed)[1].modified);

  // A folder that cannot be listed gives no value, not an empty list.
  EXPECT_FALSE(ListPostedForms((folder.path() / "missing").u16string()));
}

}  // namespace
}  // namespace bnforms

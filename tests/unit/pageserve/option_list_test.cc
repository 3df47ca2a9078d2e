/*
 * Checks the option elements made from the lines of a list file, first as text from OptionList and
 * then as output of WriteOptionList. The list key selects between user and object rules and
 * supplies the caption and the suffix of the values. An OptionList carries state from entry to
 * entry, since an identifier seen on one line stays in force for later lines without one, so the
 * order of the lines matters. The later tests read real files and also check when the text leaves.
 */
#include "pageserve/option_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_process.h"
#include "tests/support/scratch_folder.h"

namespace pageserve {
namespace {

// The caption (when due) and every entry, as WriteOptionList writes them: the entries in the
// form in which text leaves, the caption before the text way turns its LF into CR LF.
std::string Listed(std::string_view listKey, bool grouped, const std::vector<OptionLine>& lines) {
  // One list object serves all the lines, so an identifier carries over within one call of Listed
  // but not into the next.
  OptionList list(listKey, grouped);
  std::string out = list.caption().value_or("");
  for (const OptionLine& line : lines) list.AppendEntry(out, line);
  return out;
}

OptionLine Pair(std::string_view text) { return {text, LineEnd::kPair}; }
OptionLine Lf(std::string_view text) { return {text, LineEnd::kLf}; }

TEST(OptionListTest, UserListShowsTheIdentifierAndCarriesTheWholeLine) {
  // A user list has no caption even when grouped. The id and the shown text end before the
  // bracket, while the value keeps the whole line.
  EXPECT_EQ(Listed("BNUSERID.OPT", true, {Pair("JSMITH[extra]"), Pair("ADMIN"), Pair("A$B")}),
            "<option id=\"JSMITH\" value=\"JSMITH[extra]\" >JSMITH\r\n"
            "<option id=\"ADMIN\" value=\"ADMIN\" >ADMIN\r\n"
            "<option id=\"A$B\" value=\"A$B\" >A$B\r\n");
  EXPECT_EQ(Listed("BNUSERID.OPT", false, {Lf("JSMITH[extra]"), Lf("ADMIN")}),
            "<option id=\"JSMITH\" value=\"JSMITH[extra]\" >&nbsp;&nbsp;&nbsp;&nbsp;JSMITH\r\n"
            "<option id=\"ADMIN\" value=\"ADMIN\" >&nbsp;&nbsp;&nbsp;&nbsp;ADMIN\r\n");
}

TEST(OptionListTest, LowerCaseUserListNameIsAnObjectList) {
  // In lower case the name gets the object rules: the bracketed part stays in the id and the shown
  // text, and the key is appended to the value.
  EXPECT_EQ(Listed("bnuserid", false, {Pair("JSMITH[extra]")}),
            "<option id=\"JSMITH[extra]\" value=\"JSMITH[extra][bnuserid]\" >JSMITH[extra]\r\n");
}

TEST(OptionListTest, ObjectValuesCarryCategoryOrKeyAndTheLastIdentifier) {
  // A line is read as identifier, text and category, parted by dollar signs: 17$Dark red$Paint
  // gives Dark red[Paint-ID:17], with the blank turned into an underscore in the id only. Green
  // has no identifier and keeps 18 from the line before. All that follows the second dollar sign
  // is the category, as in Ink$Deep, and an empty category falls back to the list key.
  EXPECT_EQ(Listed("Colors", false,
                   {Pair("17$Dark red$Paint"), Pair("18$Blue"), Pair("Green"),
                    Pair("19$Cyan$Ink$Deep"), Pair("20$Teal$")}),
            "<option id=\"Dark_red\" value=\"Dark red[Paint-ID:17]\" >Dark red\r\n"
            "<option id=\"Blue\" value=\"Blue[Colors-ID:18]\" >Blue\r\n"
            "<option id=\"Green\" value=\"Green[Colors-ID:18]\" >Green\r\n"
            "<option id=\"Cyan\" value=\"Cyan[Ink$Deep-ID:19]\" >Cyan\r\n"
            "<option id=\"Teal\" value=\"Teal[Colors-ID:20]\" >Teal\r\n");
  // No identifier has been seen yet in this new list, so the suffix is the key alone. A line of
  // blanks is still an entry, with the id __.
  EXPECT_EQ(Listed("Colors", false, {Pair("Green"), Pair("  ")}),
            "<option id=\"Green\" value=\"Green[Colors]\" >Green\r\n"
            "<option id=\"__\" value=\"  [Colors]\" >  \r\n");
}

TEST(OptionListTest, LfLinesOfObjectListsAreAlwaysIndented) {
  // The indent appears although the list is not grouped. An LF entry also has no blank before the
  // closing bracket of the tag, unlike an entry from a pair line.
  EXPECT_EQ(Listed("Colors", false, {Lf("18$Blue")}),
            "<option id=\"Blue\" value=\"Blue[Colors-ID:18]\">&nbsp;&nbsp;&nbsp;&nbsp;Blue\r\n");
}

TEST(OptionListTest, GroupedListsGetCaptionAndIndent) {
  EXPECT_EQ(Listed("Colors", true, {Pair("18$Blue"), Lf("Green")}),
            "<option id=\"\" value=\"\">Colors"
            "<option id=\"Blue\" value=\"Blue[Colors-ID:18]\" >&nbsp;&nbsp;&nbsp;&nbsp;Blue\r\n"
            "<option id=\"Green\" value=\"Green[Colors-ID:18]\">&nbsp;&nbsp;&nbsp;&nbsp;Green\r\n");
  // Only the last two parts of a longer key are used, in the caption as well as in the values.
  EXPECT_EQ(
      Listed("sub\\deep\\Colors", true, {Pair("Green")}),
      "<option id=\"\" value=\"\">deep\\Colors"
      "<option id=\"Green\" value=\"Green[deep\\Colors]\" >&nbsp;&nbsp;&nbsp;&nbsp;Green\r\n");
  // A key that starts with these two characters gets no caption, but the indent and the suffix
  // stay.
  EXPECT_EQ(Listed("$;Colors", true, {Pair("Green")}),
            "<option id=\"Green\" value=\"Green[$;Colors]\" >&nbsp;&nbsp;&nbsp;&nbsp;Green\r\n");
}

TEST(OptionListTest, EmptyKeyHasNeitherCaptionNorSuffix) {
  EXPECT_EQ(Listed("", true, {Pair("Green")}),
            "<option id=\"Green\" value=\"Green\" >&nbsp;&nbsp;&nbsp;&nbsp;Green\r\n");
}

class WriteOptionListTest : public testing::Test {
 protected:
  cgitest::ScratchFolder folder_;
};

TEST_F(WriteOptionListTest, WritesEachEntryAsTextWithCrLf) {
  folder_.Write("Colors.opt",
                "\xEF\xBB\xBF"
                "18$Blue\r\nGreen\n");
  cgitest::FakeProcess process;
  toolkit::GatheredOutput out;
  out.Raw("<SELECT>");
  // The text gathered before the call goes out together with the caption.
  WriteOptionList(folder_.FolderText() + u"Colors.opt", "Colors", true, out);
  // What came before and the caption have left before the list is read; the entries wait for
  // the rest of the step.
  EXPECT_EQ(process.output(), "<SELECT><option id=\"\" value=\"\">Colors");
  out.Flush();
  EXPECT_EQ(process.output(),
            "<SELECT><option id=\"\" value=\"\">Colors"
            "<option id=\"Blue\" value=\"Blue[Colors-ID:18]\" >&nbsp;&nbsp;&nbsp;&nbsp;Blue\r\n"
            "<option id=\"Green\" value=\"Green[Colors-ID:18]\">&nbsp;&nbsp;&nbsp;&nbsp;Green\r\n");
  // Two writes in all: one for the earlier text with the caption, one for both entries at the
  // flush.
  EXPECT_EQ(process.console().writeCount(), 2u);
}

TEST_F(WriteOptionListTest, LineEndsInTheListKeyLeaveAsCrLfInCaptionAndEntries) {
  folder_.Write("Colors.opt", "\xEF\xBB\xBFGreen\r\n18$Blue\r\n");
  cgitest::FakeProcess process;
  toolkit::GatheredOutput out;
  // The LF inside the key leaves as CR LF, while the lone CR stays as it is. Caption and values
  // must agree on this, although they take different ways out.
  WriteOptionList(folder_.FolderText() + u"Colors.opt", "Co\nlo\rrs", true, out);
  out.Flush();
  EXPECT_EQ(
      process.output(),
      "<option id=\"\" value=\"\">Co\r\nlo\rrs"
      "<option id=\"Green\" value=\"Green[Co\r\nlo\rrs]\" >&nbsp;&nbsp;&nbsp;&nbsp;Green\r\n"
      "<option id=\"Blue\" value=\"Blue[Co\r\nlo\rrs-ID:18]\" >&nbsp;&nbsp;&nbsp;&nbsp;Blue\r\n");
}

TEST_F(WriteOptionListTest, UnreadableFileListsOnlyTheCaption) {
  // A folder with the name of a list file exists but cannot be read as one, and must give the same
  // result as a missing file.
  folder_.MakeFolder("Folder.opt");
  for (const char16_t* name : {u"Missing.opt", u"Folder.opt"}) {
    cgitest::FakeProcess process;
    toolkit::GatheredOutput out;
    WriteOptionList(folder_.FolderText() + name, "Colors", true, out);
    out.Flush();
    EXPECT_EQ(process.output(), "<option id=\"\" value=\"\">Colors");
  }
  cgitest::FakeProcess process;
  toolkit::GatheredOutput out;
  // Ungrouped, there is no caption to write either, so the output stays empty.
  WriteOptionList(folder_.FolderText() + u"Missing.opt", "Colors", false, out);
  out.Flush();
  EXPECT_EQ(process.output(), "");
}

}  // namespace
}  // namespace pageserve

/*
 * Checks which page names may be served and what serving one writes. A table of names goes
 * straight to IsServablePageName. The fixture's tests put files in a scratch folder, run
 * TemplatePage::Serve with a fake process in place and compare the captured bytes with the exact
 * text expected. A refused name and a failed open are held to the same error text, built by
 * OpenFailure.
 */
#include "pageserve/template_page.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/unicode.h"
#include "tests/support/fake_process.h"
#include "tests/support/scratch_folder.h"
#include "toolkit/escape.h"

namespace pageserve {
namespace {

TEST(IsServablePageNameTest, OnlyRelativeNamesOfPagesMayBeOpened) {
  // The name with the NUL is given its length of 10 (x.ini is 5, the NUL 1, .htm 4); without it
  // the string would end at the NUL and test only x.ini.
  const std::pair<std::u16string, bool> cases[] = {
      {u"page.htm", true},
      {u"page.html", true},
      {u"sub\\page.htm", true},
      {u"sub/Page.HTM", true},
      {u"x.Html", true},
      {u".htm", true},
      {u"/etc/passwd", false},
      {u"/site/page.htm", false},
      {u"\\server\\share\\page.htm", false},
      {u"C:x.htm", false},
      {u"page.htm:stream.htm", false},
      {u"", false},
      // Files of the site that are not pages.
      {u"formpost.ini", false},
      {u"Passwrd", false},
      {u"BRENNICOR.SEC", false},
      {u"BNUSERID.OPT", false},
      {u"htm", false},
      {u"xhtm", false},
      {u"x.htmx", false},
      {u"x.htm.ini", false},
      // Endings Windows strips, or a separator after the name.
      {u"x.htm.", false},
      {u"x.htm ", false},
      {u"x.ini.", false},
      {u"x.htm/", false},
      {u"x.htm\\", false},
      // The file system would end the name at the NUL.
      {std::u16string(u"x.ini\0.htm", 10), false},
  };
  for (const auto& [name, servable] : cases) {
    EXPECT_EQ(IsServablePageName(name), servable) << platform::Utf16ToUtf8(name);
  }
}

class TemplatePageTest : public testing::Test {
 protected:
  std::string Served(std::u16string_view fileName) {
    cgitest::FakeProcess process;
    {
      // The block ends the life of out before the output is read, so bytes it passes on only when
      // destroyed are counted too.
      toolkit::GatheredOutput out;
      TemplatePage().Serve(fileName, folder_.FolderText(), out);
    }
    return process.output();
  }
  // shownName must already be escaped as the page shows it; the folder is added unescaped.
  std::string OpenFailure(std::string_view shownName, platform::ErrorCode code) {
    return "<br>Unable to open file:" + std::string(shownName) +
           "<br>  BaseDir: " + platform::Utf16ToUtf8(folder_.FolderText()) + "<br>Errorcode " +
           std::to_string(code);
  }

  cgitest::ScratchFolder folder_;
};

TEST_F(TemplatePageTest, CopiesPageBytesRawAndListsEachDirective) {
  // The page's own mark and line ends stay, while the marks of the option files are dropped.
  // 1$Small splits into ID 1 and text Small, and the missing Gone.opt leaves just its line end.
  folder_.Write("page.htm",
                "\xEF\xBB\xBF<select>\r\n<$$EXPANDFILE:Colors.opt$$>\r\n"
                "<$$EXPANDFILE:sub\\Sizes.opt$$>\r\n</select>\n<$$EXPANDFILE:Gone.opt$$>\n");
  folder_.Write("Colors.opt",
                "\xEF\xBB\xBF"
                "Red\r\n");
  folder_.Write("sub/Sizes.opt",
                "\xEF\xBB\xBF"
                "1$Small\r\n");
  EXPECT_EQ(Served(u"page.htm"),
            "\xEF\xBB\xBF<select>\r\n"
            "<option id=\"\" value=\"\">Colors"
            "<option id=\"Red\" value=\"Red[Colors]\" >&nbsp;&nbsp;&nbsp;&nbsp;Red\r\n"
            "\r\n"
            "<option id=\"\" value=\"\">Sizes"
            "<option id=\"Small\" value=\"Small[Sizes-ID:1]\" >&nbsp;&nbsp;&nbsp;&nbsp;Small\r\n"
            "\r\n</select>\n"
            "\n");
}

TEST_F(TemplatePageTest, PageThatCannotBeOpenedGivesTheErrorLines) {
  // The name ends in .htm so that it passes the name check and the failure comes from opening it.
  folder_.MakeFolder("folder.htm");
  // A folder in place of a file is refused as Windows refuses it (access denied there).
  const platform::ErrorCode folderCode =
      platform::kFolderSeparator == u'/' ? 21 : platform::AccessDeniedCode();
  EXPECT_EQ(Served(u"missing.htm"), OpenFailure("missing\\x2Ehtm", 2));
  EXPECT_EQ(Served(u"folder.htm"), OpenFailure("folder\\x2Ehtm", folderCode));
}

TEST_F(TemplatePageTest, NameThatIsNotServableIsRefusedAsAccessDenied) {
  // Both files exist, so the refusal can come only from the name: absolute, without a page ending,
  // or empty.
  folder_.Write("page.htm", "secret");
  folder_.Write("Passwrd", "secret");
  const std::u16string absolute = folder_.FolderText() + u"page.htm";
  for (const std::u16string& name : {absolute, std::u16string(u"Passwrd"), std::u16string()}) {
    EXPECT_EQ(Served(name), OpenFailure(platform::Utf16ToUtf8(toolkit::ScriptEscape(name)),
                                        platform::AccessDeniedCode()));
  }
}

}  // namespace
}  // namespace pageserve

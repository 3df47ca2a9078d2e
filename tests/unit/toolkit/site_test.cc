#include "toolkit/site.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/unicode.h"
#include "tests/support/fake_process.h"
#include "tests/support/scratch_folder.h"
#include "toolkit/fixed_names.h"

namespace toolkit {
namespace {

using cgitest::FakeProcess;
using cgitest::ScratchFolder;
using cgitest::WorkingDirectoryScope;

// The folder as the programs hold it: its text with a separator at the end.
std::u16string FolderText(const std::filesystem::path& folder) {
  return platform::Utf8ToUtf16(folder.string()) + platform::kFolderSeparator;
}

// The site folder text that a base gives: its backslashes are the platform's separators
// (Windows keeps them as they stand, POSIX turns each into '/').
std::u16string InPlatformSeparators(std::u16string text) {
  for (char16_t& c : text) {
    if (c == u'\\') c = platform::kFolderSeparator;
  }
  return text;
}

// A Windows file system finds a name in any letter case itself, so the name asked for is kept.
#ifdef _WIN32
constexpr bool kFileSystemIgnoresCase = true;
#else
constexpr bool kFileSystemIgnoresCase = false;
#endif

std::string Utf16LeWithMark(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

TEST(SiteDirectory, WorkingDirectoryFollowedByTheSanitisedBase) {
  ScratchFolder scratch;
  WorkingDirectoryScope inScratch(scratch.path());
  const std::u16string here = FolderText(scratch.path());
  const struct {
    std::optional<std::string> query;
    std::u16string site;
  } cases[] = {
      {"base=site1", here + InPlatformSeparators(u"site1\\")},
      {"base=site1%5C", here + InPlatformSeparators(u"site1\\")},
      {"base=site1/", here + u"site1/"},
      {"base=", here},
      {"other=1", here},
      {std::nullopt, here},
      {"base=..%5C..%5Cwindows", here + InPlatformSeparators(u"__\\__\\windows\\")},
      {"base=a%5Cb/c", here + InPlatformSeparators(u"a\\b/c\\")},
      {"base=caf%C3%A9", here + InPlatformSeparators(u"caf\u00E9\\")},
  };
  for (const auto& row : cases) {
    cgitest::Variables variables = {{"REQUEST_METHOD", "GET"}};
    if (row.query) variables.emplace_back("QUERY_STRING", *row.query);
    FakeProcess process(variables);
    CgiRequest request;
    EXPECT_EQ(SiteDirectory(request), row.site) << row.query.value_or("(unset)");
  }
  EXPECT_EQ(WorkingFolder(), here);
  EXPECT_EQ(WorkingDirectoryText(), here.substr(0, here.size() - 1));
  EXPECT_EQ(WorkingDirectoryTextNarrow(), scratch.path().string());
}

TEST(IsDebugEnabled, AFileOrFolderOfThatNameInAnyCase) {
  ScratchFolder plain, asFile, asFolder, upper;
  asFile.Write("debug", "");
  std::filesystem::create_directory(asFolder.path() / "debug");
  upper.Write("DEBUG", "x");
  EXPECT_FALSE(IsDebugEnabled(FolderText(plain.path())));
  EXPECT_TRUE(IsDebugEnabled(FolderText(asFile.path())));
  EXPECT_TRUE(IsDebugEnabled(FolderText(asFolder.path())));
  EXPECT_TRUE(IsDebugEnabled(FolderText(upper.path())));
}

TEST(FixedNamePath, ExactNameFirstThenTheFirstCaseInsensitiveMatch) {
  ScratchFolder both, onlyUpper, none;
  both.Write("PASSWRD", "");
  both.Write("Passwrd", "");
  onlyUpper.Write("PASSWRD", "");
  const std::u16string bothText = FolderText(both.path());
  EXPECT_EQ(FixedNamePath(bothText, u"Passwrd"), bothText + u"Passwrd");
  const std::u16string upperText = FolderText(onlyUpper.path());
  EXPECT_EQ(FixedNamePath(upperText, u"Passwrd"),
            upperText + (kFileSystemIgnoresCase ? u"Passwrd" : u"PASSWRD"));
  const std::string noneText = none.path().string() + "//";
  EXPECT_EQ(FixedNamePath(noneText, "Passwrd"), noneText + "Passwrd");
  const std::string upperNarrow = onlyUpper.path().string() + "/";
  EXPECT_EQ(FixedNamePath(upperNarrow, "passwrd"),
            upperNarrow + (kFileSystemIgnoresCase ? "passwrd" : "PASSWRD"));
}

TEST(ReadFixedNameFile, ReadsTheFileFixedNamePathNames) {
  ScratchFolder both, onlyUpper, none, folderInPlace;
  both.Write("PASSWRD", "upper");
  both.Write("Passwrd", "exact");
  onlyUpper.Write("PASSWRD", "upper");
  folderInPlace.MakeFolder("Passwrd");
  folderInPlace.Write("PASSWRD", "upper");
  for (const ScratchFolder* folder : {&both, &onlyUpper, &none, &folderInPlace}) {
    const std::u16string prefix = FolderText(folder->path());
    const FixedNameFile<char16_t> file = ReadFixedNameFile(prefix, u"Passwrd");
    const std::u16string path = FixedNamePath(prefix, u"Passwrd");
    EXPECT_EQ(file.path, path);
    const platform::FileRead direct = platform::ReadWholeFile(path);
    EXPECT_EQ(file.read.status, direct.status) << folder->path();
    EXPECT_EQ(file.read.bytes, direct.bytes) << folder->path();
  }
  const std::string narrow = onlyUpper.path().string() + "/";
  EXPECT_EQ(ReadFixedNameFile(narrow, "passwrd").read.bytes, "upper");
}

// One allow-list case: the list's file name and bytes (none: no file; a folder in its place
// when `asFolder`), SERVER_NAME before, the answer of each reading, and SERVER_NAME after.
struct AllowListCase {
  std::string label;
  std::optional<std::string> bytes;
  std::optional<std::string> serverName;
  bool wideAllows;
  bool narrowAllows;
  std::optional<std::string> serverNameAfter;
  std::string fileName = "BRENNICOR.SEC";
  bool asFolder = false;
};

const AllowListCase kAllowListCases[] = {
    {"no list", std::nullopt, "webhost1", true, true, "webhost1"},
    {"no list, no name", std::nullopt, std::nullopt, true, true, std::nullopt},
    {"plain entry", "SERVER=WEBHOST1;", "webhost1", true, true, "WEBHOST1"},
    {"entry among lines", "# servers\r\nserver=a;\r\nSERVER=WebHost1;\r\n", "WEBHOST1", true, true,
     "WEBHOST1"},
    {"inside a longer word", "XSERVER=WEBHOST1;", "webhost1", true, true, "WEBHOST1"},
    {"shorter name", "SERVER=WEBHOST1;", "webhost", false, false, "WEBHOST"},
    {"longer name", "SERVER=WEBHOST1;", "webhost12", false, false, "WEBHOST12"},
    {"missing ';'", "SERVER=WEBHOST1", "webhost1", false, false, "WEBHOST1"},
    {"empty list", "", "webhost1", false, false, "WEBHOST1"},
    {"no SERVER_NAME", "SERVER=WEBHOST1;", std::nullopt, false, false, std::nullopt},
    {"list is a folder", "", "webhost1", false, false, "webhost1", "BRENNICOR.SEC", true},
    {"lower-case file name", "SERVER=OTHER;", "webhost1", false, false, "WEBHOST1",
     "brennicor.sec"},
    // The wide reading decodes UTF-7, where '+' opens an encoded run; the 8-bit one does not.
    {"UTF-7 plus", "SERVER=WEB+HOST;", "web+host", false, true, "WEB+HOST"},
    {"UTF-7 plus dash", "SERVER=WEB+-HOST;", "web+host", true, false, "WEB+HOST"},
    // UTF-16 holds a zero byte after its first letter, where the 8-bit text ends.
    {"UTF-16 with mark", Utf16LeWithMark(u"server=webhost1;"), "WebHost1", true, false, "WEBHOST1"},
    {"8-bit text ends at a zero byte", std::string("SERVER=A;\0SERVER=WEBHOST1;", 26), "webhost1",
     true, false, "WEBHOST1"},
};

TEST(IsServerCertified, WideAndNarrowReadings) {
  for (const AllowListCase& row : kAllowListCases) {
    for (const bool wide : {true, false}) {
      ScratchFolder site;
      if (row.asFolder) {
        std::filesystem::create_directory(site.path() / row.fileName);
      } else if (row.bytes) {
        site.Write(row.fileName, *row.bytes);
      }
      cgitest::Variables variables;
      if (row.serverName) variables.emplace_back("SERVER_NAME", *row.serverName);
      FakeProcess process(variables);
      const bool allowed = wide ? IsServerCertified(FolderText(site.path()))
                                : IsServerCertified(site.path().string());
      EXPECT_EQ(allowed, wide ? row.wideAllows : row.narrowAllows)
          << row.label << (wide ? " (wide)" : " (8-bit)");
      EXPECT_EQ(process.environment().GetNarrow("SERVER_NAME"), row.serverNameAfter) << row.label;
    }
  }
}

TEST(IsServerCertified, MissingSiteFolderAllowsEveryServer) {
  ScratchFolder scratch;
  FakeProcess process({{"SERVER_NAME", "x"}});
  EXPECT_TRUE(IsServerCertified(FolderText(scratch.path() / "absent")));
  EXPECT_TRUE(IsServerCertified((scratch.path() / "absent").string()));
}

TEST(IsValidUser, FirstNonEmptyLineStartingWithTheLoginWins) {
  ScratchFolder site;
  site.Write("validusers.txt",
             "JSMITH\tJohn Smith\r\n"
             "jdoe\t\r\n"
             "ann\t\r\nANN\t First  \r\nann\tSecond\r\n"
             "xbob\tNot Bob\r\na\tbob\tNot Bob either\r\n"
             "domain\\jsmith\tDomain John\r\n");
  const std::u16string folder = FolderText(site.path());
  const struct {
    std::u16string login;
    std::optional<std::u16string> siteUser;
  } cases[] = {
      {u"jsmith", u"John Smith"},          {u"JSmith", u"John Smith"}, {u"jdoe", std::nullopt},
      {u"nobody", std::nullopt},           {u"ann", u" First  "},      {u"bob", std::nullopt},
      {u"DOMAIN\\JSmith", u"Domain John"}, {u"", std::nullopt},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(IsValidUser(row.login, folder), row.siteUser) << platform::Utf16ToUtf8(row.login);
  }
}

TEST(IsValidUser, LfOnlyLinesRunOnToTheEndOfTheFile) {
  ScratchFolder site;
  site.Write("validusers.txt", Utf16LeWithMark(u"bob\tBob B\nann\tAnn\n"));
  EXPECT_EQ(IsValidUser(u"bob", FolderText(site.path())), u"Bob B\nann\tAnn\n");
  // "ann" follows an LF, so it starts a line too.
  EXPECT_EQ(IsValidUser(u"ann", FolderText(site.path())), u"Ann\n");
}

// The login is upper-cased for ASCII letters only, the list fully: a login with lower-case
// non-ASCII letters never matches.
TEST(IsValidUser, NonAsciiLettersMatchOnlyWhenTheLoginHasThemUpperCase) {
  ScratchFolder lower, upper;
  lower.Write("validusers.txt", Utf16LeWithMark(u"j\u00F8rgen\tJ\u00F8rgen H.\r\n"));
  upper.Write("validusers.txt", Utf16LeWithMark(u"J\u00D8RGEN\tJ\r\n"));
  for (const auto* site : {&lower, &upper}) {
    const std::u16string folder = FolderText(site->path());
    EXPECT_EQ(IsValidUser(u"j\u00F8rgen", folder), std::nullopt);
    EXPECT_TRUE(IsValidUser(u"J\u00D8RGEN", folder).has_value());
    EXPECT_TRUE(IsValidUser(u"j\u00D8rgen", folder).has_value());
  }
  EXPECT_EQ(IsValidUser(u"j\u00D8rgen", FolderText(lower.path())), u"J\u00F8rgen H.");
}

TEST(IsValidUser, SiteFolderThenWorkingDirectoryThenEveryLogin) {
  ScratchFolder work;
  WorkingDirectoryScope inWork(work.path());
  const std::u16string withList = FolderText(work.path() / "with");
  const std::u16string without = FolderText(work.path() / "without");
  work.Write("with/validusers.txt", "jsmith\tSite John\r\n");
  std::filesystem::create_directory(work.path() / "without");

  // No list anywhere: every login is valid and maps to itself upper-cased.
  EXPECT_EQ(IsValidUser(u"domain\\jsmith", without), u"DOMAIN\\JSMITH");
  EXPECT_EQ(IsValidUser(u"", without), u"");

  work.Write("VALIDUSERS.TXT", "jsmith\tWork John\r\n");
  EXPECT_EQ(IsValidUser(u"jsmith", withList), u"Site John");
  EXPECT_EQ(IsValidUser(u"jsmith", without), u"Work John");
  EXPECT_EQ(IsValidUser(u"other", without), std::nullopt);
}

TEST(DecodeGuardFile, MarkGivesUtf16ElseUtf7) {
  EXPECT_EQ(DecodeGuardFile(Utf16LeWithMark(u"a\u20ACb")), u"a\u20ACb");
  EXPECT_EQ(DecodeGuardFile("\xFF\xFE"), u"");
  EXPECT_EQ(DecodeGuardFile(""), u"");
  EXPECT_EQ(DecodeGuardFile("SERVER=WEB+HOST;"), u"SERVER=WEB\u1CE4;");
  EXPECT_EQ(DecodeGuardFile("a+-b"), u"a+b");
}

}  // namespace
}  // namespace toolkit

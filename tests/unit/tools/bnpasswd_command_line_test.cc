// bnpasswd's command line: the options it takes and the combinations it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/bnpasswd/command_line.h"

namespace bnpasswd {
namespace {

using Args = std::vector<std::u16string>;

// Short options may be joined: "-cb" sets create and takes the password from the arguments. In
// "-bf plain f bob pw" the f is last in its cluster and takes "plain", which leaves file, user id
// and password. Help and version win over the rest, so "-l --help" passes although -l has no file.
TEST(BnpasswdCommandLine, ReadsTheActionsAndTheirArguments) {
  struct Case {
    Args arguments;
    Action action;
    bool create, force;
    PasswordSource source;
    StoredForm form;
    std::u16string file, userId, password;
  };
  const auto P = PasswordSource::kPrompt;
  const auto I = PasswordSource::kStandardInput;
  const auto B = PasswordSource::kArgument;
  const auto E2 = StoredForm::kE2;
  const Case cases[] = {
      {{u"f", u"bob"}, Action::kSet, false, false, P, E2, u"f", u"bob", u""},
      {{u"-cb", u"f", u"bob", u"pw"}, Action::kSet, true, false, B, E2, u"f", u"bob", u"pw"},
      {{u"-c", u"--force", u"-i", u"f", u"bob"},
       Action::kSet,
       true,
       true,
       I,
       E2,
       u"f",
       u"bob",
       u""},
      {{u"-f", u"salted", u"f", u"bob"},
       Action::kSet,
       false,
       false,
       P,
       StoredForm::kSalted,
       u"f",
       u"bob",
       u""},
      {{u"-bf", u"plain", u"f", u"bob", u"pw"},
       Action::kSet,
       false,
       false,
       B,
       StoredForm::kPlain,
       u"f",
       u"bob",
       u"pw"},
      {{u"-D", u"f", u"bob"}, Action::kDelete, false, false, P, E2, u"f", u"bob", u""},
      {{u"-vb", u"f", u"bob", u"pw"}, Action::kVerify, false, false, B, E2, u"f", u"bob", u"pw"},
      {{u"-l", u"f"}, Action::kList, false, false, P, E2, u"f", u"", u""},
      // "--" lets a user id or password begin with '-'; a lone "-" is an argument.
      {{u"-b", u"--", u"f", u"-bob", u"-"}, Action::kSet, false, false, B, E2, u"f", u"-bob", u"-"},
      {{u"-l", u"--help"}, Action::kHelp, false, false, P, E2, u"", u"", u""},
      {{u"-h"}, Action::kHelp, false, false, P, E2, u"", u"", u""},
      {{u"f", u"--version"}, Action::kVersion, false, false, P, E2, u"", u"", u""},
  };
  for (const Case& c : cases) {
    const ParsedCommand parsed = ParseCommandLine(c.arguments);
    // The assertion has to stop the test here, because the next line dereferences the command. The
    // error text is narrowed unit by unit just for the failure message.
    ASSERT_TRUE(parsed.command) << std::string(parsed.error.begin(), parsed.error.end());
    const Command& got = *parsed.command;
    EXPECT_EQ(got.action, c.action);
    EXPECT_EQ(got.create, c.create);
    EXPECT_EQ(got.force, c.force);
    // For help and version the source, form and argument columns are not compared, so their values
    // in those rows are only placeholders.
    if (c.action != Action::kHelp && c.action != Action::kVersion) {
      EXPECT_EQ(got.source, c.source);
      EXPECT_EQ(got.form, c.form);
      EXPECT_EQ(got.file, c.file);
      EXPECT_EQ(got.userId, c.userId);
      EXPECT_EQ(got.password, c.password);
    }
  }
}

// Covers missing and surplus arguments, two actions at once, options that do not fit the action,
// and unknown options or forms. In "-fc" the f is not last, so "e2" is not accepted as its value.
// The last row has the right number of arguments but an empty file name.
TEST(BnpasswdCommandLine, RefusesWhatDoesNotGoTogether) {
  const Args refused[] = {
      {},
      {u"f"},
      {u"f", u"bob", u"extra"},  // a password only with -b
      {u"-b", u"f", u"bob"},     // -b needs it
      {u"-i", u"-b", u"f", u"bob", u"pw"},
      {u"-D", u"-v", u"f", u"bob"},
      {u"-l", u"f", u"bob"},
      {u"-D", u"-c", u"f", u"bob"},
      {u"-v", u"-f", u"e2", u"f", u"bob"},
      {u"-l", u"-i", u"f"},
      {u"--force", u"f", u"bob"},  // --force only with -c
      {u"-f", u"md5", u"f", u"bob"},
      {u"-fc", u"e2", u"f", u"bob"},  // -f takes the next argument only as a cluster's last
      {u"-f"},
      {u"-x", u"f", u"bob"},
      {u"--verbose", u"f", u"bob"},
      {u"", u"bob"},
  };
  for (const Args& arguments : refused) {
    const ParsedCommand parsed = ParseCommandLine(arguments);
    // On failure this prints only the number of arguments, which several rows share.
    EXPECT_FALSE(parsed.command) << arguments.size();
    // A refusal must also carry a message, since the missing command alone does not say what was
    // wrong.
    EXPECT_FALSE(parsed.error.empty());
  }
}

}  // namespace
}  // namespace bnpasswd

/*
 * Takes one password from the source set in the command and hands it back with an exit code and
 * error text. Both public functions go through one switch, and the confirm flag matters only at
 * the prompt, where a second typing is compared with the first. Typed copies that will not be
 * returned are wiped before the function leaves.
 */
#include "tools/bnpasswd/password_input.h"

#include <utility>

#include "formpost/wiped_bytes.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "platform/unicode.h"

namespace bnpasswd {
namespace {

// Longer lines are cut here; the password is then too long anyway.
constexpr std::size_t kLongestLineBytes = 4096;

PasswordRead Read(Command& command, bool confirm) {
  switch (command.source) {
    case PasswordSource::kArgument:
      return {std::exchange(command.password, {}), Exit::kDone, {}};
    case PasswordSource::kStandardInput:
      return {ReadInputLine(), Exit::kDone, {}};
    case PasswordSource::kPrompt:
      break;
  }
  std::optional<std::u16string> first =
      platform::ReadHiddenLine(confirm ? u"New password: " : u"Password: ");
  if (!first) return {std::nullopt, Exit::kFileProblem, u"no password was typed"};
  if (!confirm) return {std::move(first), Exit::kDone, {}};
  std::optional<std::u16string> again = platform::ReadHiddenLine(u"Re-type new password: ");
  if (!again) {
    formpost::Wipe(*first);
    return {std::nullopt, Exit::kFileProblem, u"no password was typed"};
  }
  const bool same = *again == *first;
  // The second typing is wiped before the result is looked at, so both ways out leave only the
  // first to deal with.
  formpost::Wipe(*again);
  if (!same) {
    formpost::Wipe(*first);
    return {std::nullopt, Exit::kVerificationFailed, u"the passwords typed differ"};
  }
  return {std::move(first), Exit::kDone, {}};
}

}  // namespace

PasswordRead ReadNewPassword(Command& command) { return Read(command, true); }
PasswordRead ReadPasswordToCheck(Command& command) { return Read(command, false); }

std::u16string ReadInputLine() {
  formpost::WipedBytes line(std::string{});
  line.bytes().reserve(kLongestLineBytes);  // no copy of the password is left behind
  while (line.view().size() < kLongestLineBytes) {
    // One byte per read leaves whatever follows the LF unread.
    const std::string byte = platform::ProcessConsole().ReadInput(1);
    // End of input counts as a line end, so empty input gives an empty password, not a missing
    // one.
    if (byte.empty() || byte[0] == '\n') break;
    line.bytes() += byte;
  }
  std::string& bytes = line.bytes();
  if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  return platform::Utf8ToUtf16(bytes);
}

}  // namespace bnpasswd

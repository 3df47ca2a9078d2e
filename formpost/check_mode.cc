#include "formpost/check_mode.h"

#include "toolkit/output.h"

namespace formpost {
namespace {

constexpr std::u16string_view kVerifyKeyword = u"ASPREQUEST";
constexpr std::u16string_view kValidateKeyword = u"ASPREQUESTVALIDATE";

// Does the stored text belong to the password? Its three forms in order, the stored text first
// in each comparison. A hash text equals only the same digits, never an e2 text, so the third
// form (which keys the cipher) is made only for a stored text of another kind.
bool StoredTextMatches(const std::u16string& stored, const std::u16string& password,
                       const Passwords& passwords) {
  return passwords.ComparePasswords(stored, passwords.SaltedHash(password)) ||
         passwords.ComparePasswords(stored, passwords.PasswordHash(password)) ||
         (KindOfStoredText(stored) != StoredKind::kHash &&
          passwords.ComparePasswords(stored, passwords.convertnewpassword(password)));
}

}  // namespace

bool IsCheckModeStart(const std::vector<std::u16string>& arguments,
                      const platform::Environment& environment) {
  if (arguments.size() != 4) return false;
  if (!environment.GetWide("REQUEST_METHOD")) return true;
  const std::optional<std::u16string> query = environment.GetWide("QUERY_STRING");
  return !query || query->find(u'=') != std::u16string::npos;
}

bool IsCheckKeyword(const std::u16string& keyword) {
  return keyword == kVerifyKeyword || keyword == kValidateKeyword;
}

std::optional<bool> AnswerCheck(const std::vector<std::u16string>& arguments,
                                const Passwords& passwords) {
  const std::u16string& keyword = arguments[0];
  if (keyword == kVerifyKeyword) {
    return passwords
        .VerifyUser(arguments[1], arguments[2], arguments[3], MissingPasswordFile::kRefuses)
        .has_value();
  }
  if (keyword == kValidateKeyword) return StoredTextMatches(arguments[3], arguments[2], passwords);
  return std::nullopt;
}

// Kept as is: no line end after the answer; the asking scripts compare the whole output.
void WriteCheckAnswer(std::optional<bool> answer) {
  if (answer) toolkit::PrintUtf8(*answer ? u"OK" : u"NOT OK");
}

}  // namespace formpost

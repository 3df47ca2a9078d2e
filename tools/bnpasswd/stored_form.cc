/*
 * Picks the `passwords` call that makes the stored text; kE2 leaves the switch, so the last return
 * serves it and any value without a case.
 */
#include "tools/bnpasswd/stored_form.h"

namespace bnpasswd {

std::u16string StoredText(StoredForm form, std::u16string_view password,
                          const formpost::Passwords& passwords) {
  switch (form) {
    case StoredForm::kSalted:
      return passwords.SaltedHash(password);
    case StoredForm::kPlain:
      return passwords.PasswordHash(password);
    case StoredForm::kE2:
      break;
  }
  return passwords.convertnewpassword(password);
}

}  // namespace bnpasswd

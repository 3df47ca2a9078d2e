// The users of the example site's password file: each stored in another of the four forms the
// modelling tool writes, so that a post from each exercises another way of checking a password.
#pragma once

#include <array>
#include <string_view>

#include "formpost/passwords.h"

namespace sitedemo {

enum class StoredForm { kSaltedHash, kPlainHash, kE2, kLegacy };

struct DemoUser {
  std::u16string_view userId;
  std::u16string_view password;
  StoredForm form;
  formpost::PasswordFormKind acceptedAs;  // the typed password's form that the file accepts
};

// A legacy text is only ever decrypted, so the typed password's e2 form is the one that finds
// it, as it finds an e2 text.
inline constexpr std::array<DemoUser, 4> kDemoUsers{{
    {u"ALICE", u"wonderland", StoredForm::kSaltedHash, formpost::PasswordFormKind::kSaltedHash},
    {u"BOB", u"builder", StoredForm::kPlainHash, formpost::PasswordFormKind::kPlainHash},
    {u"CAROL", u"carols", StoredForm::kE2, formpost::PasswordFormKind::kNewE2},
    {u"DAVE", u"legacy", StoredForm::kLegacy, formpost::PasswordFormKind::kNewE2},
}};

}  // namespace sitedemo

// The users of the example site's password file: each stored in another of the four forms the
// modelling tool writes, so that a post from each exercises another way of checking a password.
#pragma once

#include <array>
#include <string_view>

namespace sitedemo {

enum class StoredForm { kSaltedHash, kPlainHash, kE2, kLegacy };

struct DemoUser {
  std::u16string_view userId;
  std::u16string_view password;
  StoredForm form;
  int acceptedAs;  // the number of the typed password's form that the file accepts
};

// A legacy text is only ever decrypted, so the typed password's e2 form (3) is the one that
// finds it, as it finds an e2 text.
inline constexpr std::array<DemoUser, 4> kDemoUsers{{
    {u"ALICE", u"wonderland", StoredForm::kSaltedHash, 1},
    {u"BOB", u"builder", StoredForm::kPlainHash, 2},
    {u"CAROL", u"carols", StoredForm::kE2, 3},
    {u"DAVE", u"legacy", StoredForm::kLegacy, 3},
}};

}  // namespace sitedemo

/*
 * Tries identity before the password, so a matching remote user is accepted without VerifyUser; an
 * empty one never matches, even an empty userId.
 */
#include "formpost/acceptance.h"

#include "formpost/remote_user.h"

namespace formpost {

bool IsPosterAccepted(std::u16string_view userId, std::u16string_view password,
                      std::u16string_view remoteUser, std::u16string_view siteDirectory,
                      const Passwords& passwords) {
  if (!remoteUser.empty() && (userId == remoteUser || userId == kRemoteUserKeyword)) return true;
  return passwords.VerifyUser(userId, password, siteDirectory).has_value();
}

}  // namespace formpost

// Who may post: the web-authenticated user by name or by the keyword, else whoever the
// password file accepts.
#pragma once

#include <string_view>

#include "formpost/passwords.h"

namespace formpost {

// The remote user is the mapped web-authenticated user, or empty.
bool IsPosterAccepted(std::u16string_view userId, std::u16string_view password,
                      std::u16string_view remoteUser, std::u16string_view siteDirectory,
                      const Passwords& passwords);

}  // namespace formpost

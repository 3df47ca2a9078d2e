// Deciding a post once: the form's name list, then who may post (the web-authenticated user by
// name or by the keyword, else whoever the password file accepts). The password file and the
// valid-users list are read once each; what is written afterwards follows from the decision.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formpost/passwords.h"
#include "platform/platform.h"
#include "toolkit/request.h"

namespace formpost {

// An accepted post: everything its posted-form file is made of besides the fields.
struct AcceptedPost {
  std::u16string userId;      // the value of the first "BNUSERID=" field
  std::u16string webUser;     // the mapped web-authenticated user, or empty
  std::u16string remoteHost;  // REMOTE_HOST, or empty
  // The password form that the password file accepts; none when the poster was accepted as the
  // web user without one. Its text stands for the typed password, which is never kept.
  std::optional<PasswordForm> passwordForm;
};

enum class PostVerdict {
  kAccepted,
  kNotOnNameList,  // the web user is not on the form's "BXRCHECKNAME=" list
  kRefused,        // no way of posting accepts the poster
  kFailed,         // no "BNUSERID=" field, or a failure while deciding
};

struct PostDecision {
  PostVerdict verdict = PostVerdict::kFailed;
  AcceptedPost post;  // filled when accepted
};

// Decides the post of the request to the site folder. The environment gives REMOTE_USER and
// REMOTE_HOST. Writes nothing.
PostDecision AcceptPost(const toolkit::CgiRequest& request, std::u16string_view siteDirectory,
                        const platform::Environment& environment, const Passwords& passwords);

}  // namespace formpost

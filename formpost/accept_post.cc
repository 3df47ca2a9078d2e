/*
 * Decides in two stages: the form's name list may turn the web user away, then either the web
 * user's identity or the password check must admit the poster. A failed user mapping does not end
 * the first stage; the list is skipped and the second stage deals with it. An exception in the
 * second stage gives the default decision, kFailed.
 */
#include "formpost/accept_post.h"

#include <algorithm>
#include <vector>

#include "formpost/remote_user.h"

namespace formpost {
namespace {

// The form's name list refuses the web user. A failure here lets the post go on.
bool IsRefusedByNameList(const toolkit::CgiRequest& request, std::u16string_view webUser) {
  try {
    const std::optional<std::u16string> list = request.FindField(u"BXRCHECKNAME=");
    // A missing or empty list refuses nobody, nor does any list refuse an empty web user.
    return list && !webUser.empty() && !list->empty() && !IsOnNameList(*list, webUser);
  } catch (...) {
    return false;
  }
}

bool HoldsPasswordField(const std::vector<std::u16string>& fields) {
  return std::any_of(fields.begin(), fields.end(),
                     [](const std::u16string& field) { return field.starts_with(u"BNPASSWORD="); });
}

}  // namespace

PostDecision AcceptPost(const toolkit::CgiRequest& request, std::u16string_view siteDirectory,
                        const platform::Environment& environment, const Passwords& passwords) {
  const std::optional<std::u16string> sent = environment.GetWide("REMOTE_USER");
  std::optional<std::u16string> webUser;  // unknown when the mapping failed
  try {
    if (sent) webUser = MapRemoteUser(*sent, siteDirectory);
  } catch (...) {
  }
  if (webUser && IsRefusedByNameList(request, *webUser)) return {PostVerdict::kNotOnNameList, {}};

  try {
    const std::u16string password = request.FindField(u"BNPASSWORD=").value_or(u"");
    PostDecision decision{PostVerdict::kAccepted, {}};
    AcceptedPost& post = decision.post;
    post.userId = request.GetField(u"BNUSERID=");
    if (sent && !sent->empty()) {
      // A user was sent but could not be mapped: the post fails here instead of falling back to
      // the password.
      if (!webUser) return {};
      post.webUser = *webUser;
    }
    post.remoteHost = environment.GetWide("REMOTE_HOST").value_or(u"");

    // Without the emptiness test, an empty BNUSERID would equal an empty web user and pass without
    // a password.
    const bool asWebUser =
        !post.webUser.empty() && (post.userId == post.webUser || post.userId == kRemoteUserKeyword);
    // The password fields are written as the form that matches, also for a web user.
    if (!asWebUser || HoldsPasswordField(request.fields())) {
      post.passwordForm =
          passwords.VerifyUser(post.userId, password, siteDirectory, MissingPasswordFile::kAccepts);
    }
    // For the web user a password that does not match only leaves passwordForm empty.
    if (!asWebUser && !post.passwordForm) return {PostVerdict::kRefused, {}};
    return decision;
  } catch (...) {
    return {};
  }
}

}  // namespace formpost

// The web server's authenticated user as this site names it, and the form's name list.
#pragma once

#include <string>
#include <string_view>

namespace formpost {

// The keyword that a form sends as its user id to stand for the web-authenticated user.
inline constexpr std::u16string_view kRemoteUserKeyword = u"REMOTE_USER";

// The REMOTE_USER value as sent, mapped through the site's valid-users list (left as sent when
// the list does not know it), cut before its first "[" when it holds a "[" after its first
// character.
std::u16string MapRemoteUser(std::u16string_view sent, std::u16string_view siteDirectory);

// True when the name is one of the names of the list, each of which is followed by "<br/>".
bool IsOnNameList(std::u16string_view list, std::u16string_view name);

}  // namespace formpost

#include "formpost/remote_user.h"

#include "toolkit/site.h"

namespace formpost {

std::u16string MapRemoteUser(std::u16string_view sent, std::u16string_view siteDirectory) {
  std::u16string name = toolkit::IsValidUser(sent, siteDirectory).value_or(std::u16string(sent));
  // Kept as is: a "[" after the first character cuts the name before its first "[" ("Ann
  // Lee[12]" gives "Ann Lee"; "[12]" stays).
  if (name.find(u'[', 1) != std::u16string::npos) name.resize(name.find(u'['));
  return name;
}

bool IsOnNameList(std::u16string_view list, std::u16string_view name) {
  constexpr std::u16string_view kEnd = u"<br/>";
  const std::u16string entry = std::u16string(name) + std::u16string(kEnd);
  return list.starts_with(entry) ||
         list.find(std::u16string(kEnd) + entry) != std::u16string_view::npos;
}

}  // namespace formpost

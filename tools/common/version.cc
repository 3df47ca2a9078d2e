/*
 * Joins the tool's name and SITE_CGI_VERSION, widened to UTF-16, into one line.
 */
#include "tools/common/version.h"

#include "platform/unicode.h"

namespace tools {

std::u16string VersionLine(std::u16string_view tool) {
  return std::u16string(tool) + u" " + platform::Widen(SITE_CGI_VERSION) + u"\n";
}

}  // namespace tools

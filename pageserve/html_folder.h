// The HTML folder of a site: where page files and option-list files are looked up.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace pageserve {

// The folder text held by an "htmlpath" file: UTF-16LE after a two-byte mark (not examined), up
// to the end of the file or the first U+0000, a last odd byte ignored. Taken exactly as read (no
// trimming of blanks or line ends); a separator is appended when it is not empty and lacks one.
std::u16string HtmlFolderFromFile(std::string_view fileBytes);

// The "htmlpath" file of the site folder (any letter case), read whole.
platform::FileRead ReadHtmlPathFile(std::u16string_view siteDirectory);

// The HTML folder named by the "htmlpath" file of the site folder; empty when the file is
// missing or cannot be sized.
std::u16string ReadHtmlFolder(std::u16string_view siteDirectory);

}  // namespace pageserve

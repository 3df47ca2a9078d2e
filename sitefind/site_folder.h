// The site folder of a search request: where its server allow-list lives.
#pragma once

#include <string>
#include <string_view>

namespace sitefind {

// The folder part of a script path below its first virtual folder: "/site/scripts/find.exe"
// gives "scripts/", "/scripts/find.exe" gives "".
std::string ScriptSubFolder(std::string_view scriptName);

// SCRIPT_NAME's sub-folder followed by the sanitised base, every separator made the platform's,
// when that names an existing folder below the working directory; otherwise (an empty text, a
// missing folder, an absolute base) the working directory + separator + base. Nothing is
// created. Returned as made: it may be relative and may or may not end in a separator.
std::string ScriptSiteFolder(std::string_view base);

}  // namespace sitefind

// The walk over the site: every folder below the root, depth first, in the order the file
// system lists the entries, offering each file with a searched extension.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace sitefind {

// ".HTM", ".HTML", ".ASP".
std::span<const std::string_view> SearchExtensions();

// True when the name's extension (from its last '.' to the end, upper-cased ASCII) equals one of
// the extensions exactly.
bool HasSearchedExtension(std::string_view name, std::span<const std::string_view> extensions);

// Walks `root` (a folder text ending in a separator, or empty for the working directory) and
// calls `visitFile` with root + sub-folders + name for every file with a searched extension.
// A sub-folder is walked as soon as it is listed, so what it holds is visited between its
// neighbours. A folder that cannot be listed is skipped. A folder that is already on the way
// down (a link back up) is not entered again; a folder reached through two different links
// side by side is walked each time.
void WalkFolder(const std::string& root, std::span<const std::string_view> extensions,
                const std::function<void(const std::string& path)>& visitFile);

}  // namespace sitefind

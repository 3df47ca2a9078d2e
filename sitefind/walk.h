// The walk over the site: every folder below the root, depth first, in the order the file
// system lists the entries, offering each file with a searched extension.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace sitefind {

// ".HTM", ".HTML", ".ASP" (in capitals).
std::span<const std::string_view> SearchExtensions();

// True when the name's extension (from its last '.' to the end, upper-cased ASCII) equals one of
// the extensions, which are written in capitals, exactly.
bool HasSearchedExtension(std::string_view name, std::span<const std::string_view> extensions);

// A page the walk offers: its path (root + sub-folders + name, the name as listed) and, while
// not too many folders are held open for pages, the open folder it lies in.
struct WalkedPage {
  std::string path;
  std::size_t nameStart = 0;
  std::shared_ptr<const platform::OpenFolder> folder;

  std::string_view name() const { return std::string_view(path).substr(nameStart); }
  // Opens the page for reading: relative to its folder when that is held, else by its path.
  std::optional<platform::FileReader> Open() const;
};

// Walks `root` (a folder text ending in a separator, or empty for the working directory) and
// calls `visitFile` for every file with a searched extension. A sub-folder is walked as soon as
// it is listed, so what it holds is visited between its neighbours. A folder that cannot be
// listed is skipped. A folder that is already on the way down (a link back up) is not entered
// again; a folder reached through two different links side by side is walked each time.
void WalkFolder(const std::string& root, std::span<const std::string_view> extensions,
                const std::function<void(WalkedPage page)>& visitFile);

}  // namespace sitefind

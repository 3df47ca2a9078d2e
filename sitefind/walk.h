// The walk over the site: every folder below the root, depth first, in the order the file
// system lists the entries, offering each file with a searched extension.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// Opens pages on one thread: through the folder the page holds, else relative to the folder of
// the last page it opened, which it holds open itself. On a thread with a table of open files
// of its own (platform::UseOwnFileTable), `ownFileTable`, no descriptor opened on another
// thread may be used, so a page's held folder is not.
class PageOpener {
 public:
  explicit PageOpener(bool ownFileTable = false) : ownFileTable_(ownFileTable) {}
  std::optional<platform::FileReader> Open(const WalkedPage& page);

 private:
  bool ownFileTable_;
  std::string folderPath_;  // the folder last opened, or tried
  std::optional<platform::OpenFolder> folder_;
};

// The walk from one root, depth first, one page at a time. Whichever thread asks for the next
// page (one at a time) gets the pages in walk order; helper threads may meanwhile list folders
// the walk will reach soon (ListOneAhead), so that listing folders, which costs the file system
// more than finding their pages, runs on several threads at once. A folder the walk reaches
// before any helper took it is listed by the thread that asks, so the walk never waits for a
// helper that is not there, and its pages and their order are the same however many helpers
// there are.
class SiteWalk {
 public:
  // `root` is a folder text ending in a separator, or empty for the working directory.
  SiteWalk(std::string root, std::span<const std::string_view> extensions);
  ~SiteWalk();
  SiteWalk(const SiteWalk&) = delete;
  SiteWalk& operator=(const SiteWalk&) = delete;

  // The next file with a searched extension, or empty optional when the walk has ended. A
  // sub-folder is walked as soon as it is listed, so what it holds comes between its
  // neighbours. A folder that cannot be listed is skipped. A folder that is already on the way
  // down (a link back up) is not entered again; a folder reached through two different links
  // side by side is walked each time. `wakeHelper`, when given, is called when there are
  // folders a helper could list. Called by one thread at a time.
  std::optional<WalkedPage> Next(const std::function<void()>& wakeHelper = {});

  // On a helper thread: lists the next folder the walk will reach, while not too many are
  // listed ahead already. False when there was none to list.
  bool ListOneAhead();

  // From now on the pages of folders listed do not hold their folder (see WalkedPage), and the
  // folders held so far stay open until the walk ends: called on the thread that walked so far
  // before threads with tables of open files of their own start, since a descriptor means
  // nothing on another table, neither for opening a page nor for closing the folder.
  void StopHoldingFolders();

 private:
  struct Folder;
  struct Listing;
  struct Shared;
  // A folder the walk is in, and how far through its pages and sub-folders it is.
  struct Position {
    Folder* folder = nullptr;
    std::size_t nextPage = 0;
    std::size_t nextSubfolder = 0;
  };

  // Makes the folder listed (listing it here unless a helper has) and tells whether the walk
  // enters it.
  bool Enter(Folder& folder, const std::function<void()>& wakeHelper);
  // Lists the folder: opens it, checks its identity against the folders above it, reads its
  // entries and makes a page of each searched file and a wanted folder of each sub-folder.
  // Empty optional when it is skipped.
  std::optional<Listing> List(const Folder& folder) const;

  std::span<const std::string_view> extensions_;
  std::atomic<bool> holdFolders_{true};
  std::unique_ptr<Folder> root_;
  std::unique_ptr<Shared> shared_;
  bool started_ = false;
  std::vector<Position> down_;  // the folders on the way down, the root first
};

// A walk on the calling thread alone (see SiteWalk::Walk).
void WalkFolder(const std::string& root, std::span<const std::string_view> extensions,
                const std::function<void(WalkedPage page)>& visitFile);

}  // namespace sitefind

#include "sitefind/walk.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "sitefind/folder_lister.h"
#include "toolkit/text.h"

namespace sitefind {
namespace {

constexpr std::string_view kSearchExtensions[] = {".HTM", ".HTML", ".ASP"};

// Pages hold their folder open until they are matched. Past this many folders held so, pages
// are opened by their paths instead: a queue of pages from many small folders must not use up
// the descriptors the process may open.
constexpr int kMostFoldersHeldForPages = 128;

class Walker {
 public:
  Walker(std::span<const std::string_view> extensions, unsigned listingThreads,
         const std::function<void(WalkedPage)>& visitFile)
      : extensions_(extensions), visitFile_(visitFile) {
    if (listingThreads != 0) lister_.emplace(listingThreads);
  }

  void Walk(const std::string& root, ListedFolder listed) {
    if (!listed.opened) return;
    const std::optional<platform::FolderId>& id = listed.id;
    if (id && std::find(onTheWayDown_.begin(), onTheWayDown_.end(), *id) != onTheWayDown_.end()) {
      return;
    }
    if (!listed.entries) return;
    const std::vector<platform::NarrowFolderEntry>& entries = *listed.entries;
    const std::shared_ptr<const platform::OpenFolder> folder = Hold(std::move(*listed.opened));

    if (id) onTheWayDown_.push_back(*id);
    SubFolders subFolders(root, entries);
    AskAhead(subFolders);
    for (const platform::NarrowFolderEntry& entry : entries) {
      if (entry.isFolder) {
        ListedFolder subListed = Take(subFolders);
        AskAhead(subFolders);
        Walk(root + entry.name + platform::kFolderSeparatorNarrow, std::move(subListed));
      } else if (HasSearchedExtension(entry.name, extensions_)) {
        // A folder is never readable as a page, so only files are offered.
        visitFile_(WalkedPage{root + entry.name, root.size(), folder});
      }
    }
    if (id) onTheWayDown_.pop_back();
  }

 private:
  // The sub-folders of a folder being walked, in listing order, and the listings asked for.
  struct SubFolders {
    SubFolders(const std::string& root, const std::vector<platform::NarrowFolderEntry>& entries) {
      for (const platform::NarrowFolderEntry& entry : entries) {
        if (entry.isFolder) paths.push_back(root + entry.name + platform::kFolderSeparatorNarrow);
      }
      tickets.resize(paths.size());
    }
    std::vector<std::string> paths;
    std::vector<std::shared_ptr<FolderLister::Ticket>> tickets;
    std::size_t asked = 0;  // the sub-folders before this one were asked for (or tried)
    std::size_t taken = 0;  // the sub-folders before this one were taken
  };

  // Asks for the listings of the next sub-folders while the lister has room. The deeper
  // folders, walked first, ask first as room frees.
  void AskAhead(SubFolders& subFolders) {
    if (!lister_) return;
    subFolders.asked = std::max(subFolders.asked, subFolders.taken);
    while (subFolders.asked < subFolders.paths.size()) {
      auto ticket = lister_->Ask(subFolders.paths[subFolders.asked]);
      if (!ticket) return;
      subFolders.tickets[subFolders.asked++] = std::move(ticket);
    }
  }

  // The listing of the next sub-folder: as listed ahead, or listed here.
  ListedFolder Take(SubFolders& subFolders) {
    const std::size_t next = subFolders.taken++;
    if (const std::shared_ptr<FolderLister::Ticket> ticket = std::move(subFolders.tickets[next])) {
      return lister_->Take(ticket);
    }
    return ListedFolder::Of(subFolders.paths[next]);
  }

  // A folder held for its pages; counted while it is held.
  struct HeldFolder {
    HeldFolder(platform::OpenFolder opened, std::shared_ptr<std::atomic<int>> counter)
        : folder(std::move(opened)), held(std::move(counter)) {
      held->fetch_add(1);
    }
    ~HeldFolder() { held->fetch_sub(1); }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    platform::OpenFolder folder;
    std::shared_ptr<std::atomic<int>> held;
  };

  // The folder shared with its pages, or nothing when too many are held already.
  std::shared_ptr<const platform::OpenFolder> Hold(platform::OpenFolder folder) {
    if (held_->load() >= kMostFoldersHeldForPages) return nullptr;
    const auto holder = std::make_shared<const HeldFolder>(std::move(folder), held_);
    return std::shared_ptr<const platform::OpenFolder>(holder, &holder->folder);
  }

  std::span<const std::string_view> extensions_;
  const std::function<void(WalkedPage)>& visitFile_;
  std::vector<platform::FolderId> onTheWayDown_;
  std::optional<FolderLister> lister_;
  // Released by the matching threads too, and possibly after the walk has ended.
  std::shared_ptr<std::atomic<int>> held_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace

std::span<const std::string_view> SearchExtensions() { return kSearchExtensions; }

bool HasSearchedExtension(std::string_view name, std::span<const std::string_view> extensions) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  // The extensions are written in capitals, so this is the upper-cased extension's equality.
  const std::string_view extension = name.substr(dot);
  return std::any_of(extensions.begin(), extensions.end(), [extension](std::string_view searched) {
    return toolkit::EqualIgnoringAsciiCase(extension, searched);
  });
}

std::optional<platform::FileReader> WalkedPage::Open() const {
  if (folder) return folder->OpenFile(name());
  return platform::FileReader::Open(path);
}

void WalkFolder(const std::string& root, std::span<const std::string_view> extensions,
                unsigned listingThreads, const std::function<void(WalkedPage page)>& visitFile) {
  // The identity comes from the opened folder, so it is that of the folder a link leads to.
  Walker(extensions, listingThreads, visitFile).Walk(root, ListedFolder::Of(root));
}

}  // namespace sitefind

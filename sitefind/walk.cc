#include "sitefind/walk.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "toolkit/text.h"

namespace sitefind {
namespace {

constexpr std::string_view kSearchExtensions[] = {".HTM", ".HTML", ".ASP"};

// Pages hold their folder open until they are matched. Past this many folders held so, pages
// are opened by their paths instead: a queue of pages from many small folders must not use up
// the descriptors the process may open.
constexpr int kMostFoldersHeldForPages = 128;

// Folders listed by helpers and not yet reached by the walk, at most. Enough to keep the walk
// from waiting for a listing while the helpers list side by side; each costs its pages and,
// while it is held, a descriptor.
constexpr int kMostListedAhead = 64;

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

}  // namespace

// What listing a folder found.
// The pages are made as the folder is listed, so that on helper threads this work is spread
// too and the walk only hands them on.
struct SiteWalk::Listing {
  std::optional<platform::FolderId> id;
  std::vector<WalkedPage> pages;  // the files with a searched extension, as listed
  std::vector<std::unique_ptr<SiteWalk::Folder>> subfolders;
  // For each sub-folder, how many of the pages were listed before it.
  std::vector<std::size_t> pagesBefore;
};

struct SiteWalk::Folder {
  enum class State { kWanted, kListing, kListed, kSkipped };

  Folder(std::string text, const Folder* up) : path(std::move(text)), parent(up) {}

  const std::string path;
  // The folder it was listed in: alive while this one is, since a folder is let go only once
  // the walk has left everything below it.
  const Folder* const parent;

  // Guarded by the walk's mutex.
  State state = State::kWanted;
  bool listedAhead = false;  // listed by a helper, and counted ahead until the walk reaches it
  Folder* wantedBefore = nullptr;
  Folder* wantedAfter = nullptr;

  // Set once, before the state leaves kListing; read by the walk and by helpers listing below.
  Listing listing;
};

struct SiteWalk::Shared {
  std::mutex mutex;
  std::condition_variable listed;  // the walk waits for a folder a helper is listing
  // The folders nobody has begun to list, the next one the walk will reach first.
  Folder* firstWanted = nullptr;
  int ahead = 0;  // folders listed or being listed by helpers, not yet reached by the walk
  // Whether a helper may list one now, as last set under the mutex: read without it, so that
  // helpers with nothing to do do not queue for the mutex before every batch.
  std::atomic<bool> mayListAhead{false};

  // With the mutex held, after the wanted folders or the count ahead changed.
  void Noted() {
    mayListAhead.store(firstWanted != nullptr && ahead < kMostListedAhead,
                       std::memory_order_relaxed);
  }
  // Released by the matching threads too, and possibly after the walk has ended.
  std::shared_ptr<std::atomic<int>> held = std::make_shared<std::atomic<int>>(0);

  // The folders held for pages so far, while the walk holds them; with the mutex held. Once it
  // stops, they are kept until the walk ends (see StopHoldingFolders).
  std::vector<std::weak_ptr<const platform::OpenFolder>> heldSoFar;
  std::vector<std::shared_ptr<const platform::OpenFolder>> keptToTheEnd;

  void NoteHeld(const std::shared_ptr<const platform::OpenFolder>& folder) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (heldSoFar.size() == heldSoFar.capacity()) {
      // Only those still held count: at most kMostFoldersHeldForPages at a time.
      std::erase_if(heldSoFar, [](const auto& weak) { return weak.expired(); });
    }
    heldSoFar.push_back(folder);
  }

  void Unlink(Folder& folder) {
    if (folder.wantedBefore) {
      folder.wantedBefore->wantedAfter = folder.wantedAfter;
    } else {
      firstWanted = folder.wantedAfter;
    }
    if (folder.wantedAfter) folder.wantedAfter->wantedBefore = folder.wantedBefore;
    folder.wantedBefore = folder.wantedAfter = nullptr;
  }

  void WantFirst(Folder& folder) {
    folder.wantedAfter = firstWanted;
    if (firstWanted) firstWanted->wantedBefore = &folder;
    firstWanted = &folder;
  }

  // Makes the listing the folder's own and wants its sub-folders first, in walk order.
  void Publish(Folder& folder, std::optional<Listing> listing) {
    if (!listing) {
      folder.state = Folder::State::kSkipped;
      return;
    }
    folder.listing = std::move(*listing);
    folder.state = Folder::State::kListed;
    auto& subfolders = folder.listing.subfolders;
    for (auto sub = subfolders.rbegin(); sub != subfolders.rend(); ++sub) WantFirst(**sub);
  }
};

SiteWalk::SiteWalk(std::string root, std::span<const std::string_view> extensions)
    : extensions_(extensions),
      root_(std::make_unique<Folder>(std::move(root), nullptr)),
      shared_(std::make_unique<Shared>()) {
  shared_->WantFirst(*root_);
  shared_->Noted();
}

SiteWalk::~SiteWalk() = default;

std::optional<SiteWalk::Listing> SiteWalk::List(const Folder& folder) const {
  // The identity comes from the opened folder, so it is that of the folder a link leads to.
  std::optional<platform::OpenFolder> opened = platform::OpenFolder::Open(folder.path);
  if (!opened) return std::nullopt;
  Listing listing;
  listing.id = opened->Identity();
  if (listing.id) {
    for (const Folder* up = folder.parent; up != nullptr; up = up->parent) {
      if (up->listing.id == listing.id) return std::nullopt;  // on the way down already
    }
  }
  const auto entries = opened->List();
  if (!entries) return std::nullopt;
  std::shared_ptr<const platform::OpenFolder> held;
  if (holdFolders_.load(std::memory_order_acquire) &&
      shared_->held->load() < kMostFoldersHeldForPages) {
    const auto holder = std::make_shared<const HeldFolder>(std::move(*opened), shared_->held);
    held = std::shared_ptr<const platform::OpenFolder>(holder, &holder->folder);
    shared_->NoteHeld(held);
  }
  for (const platform::NarrowFolderEntry& entry : *entries) {
    if (entry.isFolder) {
      listing.pagesBefore.push_back(listing.pages.size());
      listing.subfolders.push_back(std::make_unique<Folder>(
          folder.path + entry.name + platform::kFolderSeparatorNarrow, &folder));
    } else if (HasSearchedExtension(entry.name, extensions_)) {
      // A folder is never readable as a page, so only files are offered.
      listing.pages.push_back(WalkedPage{folder.path + entry.name, folder.path.size(), held});
    }
  }
  return listing;
}

bool SiteWalk::ListOneAhead() {
  if (!shared_->mayListAhead.load(std::memory_order_relaxed)) return false;
  Folder* folder = nullptr;
  {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    if (shared_->firstWanted == nullptr || shared_->ahead >= kMostListedAhead) return false;
    folder = shared_->firstWanted;
    shared_->Unlink(*folder);
    folder->state = Folder::State::kListing;
    folder->listedAhead = true;
    ++shared_->ahead;
    shared_->Noted();
  }
  std::optional<Listing> listing;
  bool listed = true;
  try {
    listing = List(*folder);
  } catch (...) {
    listed = false;  // out of memory here: the walk lists it on its own thread instead
  }
  {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    if (listed) {
      shared_->Publish(*folder, std::move(listing));
    } else {
      folder->state = Folder::State::kWanted;
      folder->listedAhead = false;
      --shared_->ahead;
      shared_->WantFirst(*folder);
    }
    shared_->Noted();
  }
  shared_->listed.notify_one();
  return listed;
}

void SiteWalk::StopHoldingFolders() {
  holdFolders_.store(false, std::memory_order_release);
  // A folder held so far was opened in the process's table: it is closed here, when the walk
  // ends, never by a thread with a table of its own that lets go of its last page.
  const std::lock_guard<std::mutex> lock(shared_->mutex);
  for (const auto& weak : shared_->heldSoFar) {
    if (auto folder = weak.lock()) shared_->keptToTheEnd.push_back(std::move(folder));
  }
  shared_->heldSoFar.clear();
}

bool SiteWalk::Enter(Folder& folder, const std::function<void()>& wakeHelper) {
  bool listHere = false;
  bool wake = false;
  {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    // A helper that took the folder lists it, or gives it back when it could not.
    shared_->listed.wait(lock, [&folder] { return folder.state != Folder::State::kListing; });
    if (folder.state == Folder::State::kWanted) {
      shared_->Unlink(folder);
      folder.state = Folder::State::kListing;
      listHere = true;
    } else if (folder.listedAhead && --shared_->ahead == kMostListedAhead / 2) {
      // Room for the helpers to list more: they are woken once it is half the folders they
      // may list ahead, so that one wake lists many folders.
      wake = shared_->firstWanted != nullptr;
    }
    shared_->Noted();
  }
  if (listHere) {
    std::optional<Listing> listing = List(folder);
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->Publish(folder, std::move(listing));
    // The helpers are behind, or none is listing yet.
    wake = shared_->firstWanted != nullptr;
    shared_->Noted();
  }
  if (wake && wakeHelper) wakeHelper();
  // The state no longer changes: only the walk reads a listed folder's pages.
  return folder.state == Folder::State::kListed;
}

std::optional<WalkedPage> SiteWalk::Next(const std::function<void()>& wakeHelper) {
  if (!started_) {
    started_ = true;
    if (Enter(*root_, wakeHelper)) down_.push_back(Position{root_.get()});
  }
  while (!down_.empty()) {
    Position& at = down_.back();
    Listing& listing = at.folder->listing;
    // A sub-folder is walked as soon as it is listed, so what it holds comes between its
    // neighbours.
    if (at.nextSubfolder < listing.subfolders.size() &&
        listing.pagesBefore[at.nextSubfolder] == at.nextPage) {
      std::unique_ptr<Folder>& sub = listing.subfolders[at.nextSubfolder++];
      if (Enter(*sub, wakeHelper)) {
        down_.push_back(Position{sub.get()});
      } else {
        sub.reset();
      }
      continue;
    }
    if (at.nextPage < listing.pages.size()) return std::move(listing.pages[at.nextPage++]);
    down_.pop_back();
    // Nothing below the folder is wanted or being listed any more.
    if (!down_.empty()) {
      down_.back().folder->listing.subfolders[down_.back().nextSubfolder - 1].reset();
    }
  }
  return std::nullopt;
}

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

std::optional<platform::FileReader> PageOpener::Open(const WalkedPage& page) {
  if (page.folder && !ownFileTable_) return page.Open();
  const std::string_view folder = std::string_view(page.path).substr(0, page.nameStart);
  if (folder.empty()) return platform::FileReader::Open(page.path);
  if (folder != folderPath_) {
    folder_.reset();  // one folder open at a time
    folderPath_ = folder;
    folder_ = platform::OpenFolder::Open(folderPath_);
  }
  // A folder that cannot be opened may still let its files be opened by their paths.
  if (!folder_) return platform::FileReader::Open(page.path);
  return folder_->OpenFile(page.name());
}

void WalkFolder(const std::string& root, std::span<const std::string_view> extensions,
                const std::function<void(WalkedPage page)>& visitFile) {
  SiteWalk walk(root, extensions);
  while (auto page = walk.Next()) visitFile(std::move(*page));
}

}  // namespace sitefind

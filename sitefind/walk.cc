#include "sitefind/walk.h"

#include <algorithm>
#include <atomic>
#include <memory>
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

class Walker {
 public:
  Walker(std::span<const std::string_view> extensions,
         const std::function<void(WalkedPage)>& visitFile)
      : extensions_(extensions), visitFile_(visitFile) {}

  void Walk(const std::string& root) {
    // The identity comes from the opened folder, so it is that of the folder a link leads to.
    std::optional<platform::OpenFolder> opened = platform::OpenFolder::Open(root);
    if (!opened) return;
    const std::optional<platform::FolderId> id = opened->Identity();
    if (id && std::find(onTheWayDown_.begin(), onTheWayDown_.end(), *id) != onTheWayDown_.end()) {
      return;
    }
    const auto entries = opened->List();
    if (!entries) return;
    const std::shared_ptr<const platform::OpenFolder> folder = Hold(std::move(*opened));

    if (id) onTheWayDown_.push_back(*id);
    for (const platform::NarrowFolderEntry& entry : *entries) {
      if (entry.isFolder) {
        Walk(root + entry.name + platform::kFolderSeparatorNarrow);
      } else if (HasSearchedExtension(entry.name, extensions_)) {
        // A folder is never readable as a page, so only files are offered.
        visitFile_(WalkedPage{root + entry.name, root.size(), folder});
      }
    }
    if (id) onTheWayDown_.pop_back();
  }

 private:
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
                const std::function<void(WalkedPage page)>& visitFile) {
  Walker(extensions, visitFile).Walk(root);
}

}  // namespace sitefind

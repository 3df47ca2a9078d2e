#include "sitefind/walk.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/platform.h"
#include "toolkit/text.h"

namespace sitefind {
namespace {

constexpr std::string_view kSearchExtensions[] = {".HTM", ".HTML", ".ASP"};

class Walker {
 public:
  Walker(std::span<const std::string_view> extensions,
         const std::function<void(const std::string&)>& visitFile)
      : extensions_(extensions), visitFile_(visitFile) {}

  void Walk(const std::string& root) {
    // An empty root is the working directory.
    const std::string_view folder = root.empty() ? std::string_view(".") : std::string_view(root);
    const std::optional<platform::FolderId> id = platform::IdentifyFolder(folder);
    if (id && std::find(onTheWayDown_.begin(), onTheWayDown_.end(), *id) != onTheWayDown_.end()) {
      return;
    }
    const auto entries = platform::ListFolder(folder);
    if (!entries) return;

    if (id) onTheWayDown_.push_back(*id);
    for (const platform::NarrowFolderEntry& entry : *entries) {
      if (entry.isFolder) {
        Walk(root + entry.name + platform::kFolderSeparatorNarrow);
      } else if (HasSearchedExtension(entry.name, extensions_)) {
        // A folder is never readable as a page, so only files are offered.
        visitFile_(root + entry.name);
      }
    }
    if (id) onTheWayDown_.pop_back();
  }

 private:
  std::span<const std::string_view> extensions_;
  const std::function<void(const std::string&)>& visitFile_;
  std::vector<platform::FolderId> onTheWayDown_;
};

}  // namespace

std::span<const std::string_view> SearchExtensions() { return kSearchExtensions; }

bool HasSearchedExtension(std::string_view name, std::span<const std::string_view> extensions) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string extension(name.substr(dot));
  toolkit::UpperCase(extension);
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

void WalkFolder(const std::string& root, std::span<const std::string_view> extensions,
                const std::function<void(const std::string& path)>& visitFile) {
  Walker(extensions, visitFile).Walk(root);
}

}  // namespace sitefind

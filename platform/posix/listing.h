// Reading a folder listing on POSIX systems, for every listing service.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <string_view>

namespace platform::posix {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using Listing = std::unique_ptr<DIR, DirCloser>;

// Calls `add(name, isFolder)` for each entry but "." and ".."; `isFolder` follows links.
template <class Add>
void ReadListing(DIR* dir, Add add) {
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    bool isFolder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat info {};
      isFolder = ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
    }
    add(name, isFolder);
  }
}

}  // namespace platform::posix

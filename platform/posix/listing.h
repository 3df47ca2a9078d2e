// Reading a folder listing on POSIX systems (Linux), for every listing service: the entries are
// read straight from a descriptor of the folder, so a folder held open is listed without being
// opened again.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace platform::posix {

// What an entry is, a link taken as what it leads to.
enum class EntryKind {
  kFolder,
  kFile,   // a regular file
  kOther,  // a pipe, socket or device, or a link that leads nowhere
};

// As large as the C library's own listing buffer: a large folder takes as few reads as there.
// Not on the stack, where all of it would be touched: only what a listing fills is.
inline constexpr std::size_t kListingBufferSize = 32 * 1024;

// The calling thread's listing buffer, kept for its next listing: a walk lists folder after
// folder, and a buffer of its own for each would land on fresh memory each time, which the
// system makes page by page. It holds nothing between listings.
inline char* ListingBuffer() {
  thread_local const std::unique_ptr<char[]> buffer =
      std::make_unique_for_overwrite<char[]>(kListingBufferSize);
  return buffer.get();
}

// Calls `add(name, kind)` for each entry but "." and ".." of the folder open at `fd`, from the
// descriptor's place in the folder to its end. A read that fails ends the listing there, as
// readdir ends it. `add` lists no folder itself (the thread's buffer is in use).
template <class Add>
void ReadEntries(int fd, Add add) {
  char* const buffer = ListingBuffer();
  for (;;) {
    const ssize_t got = ::getdents64(fd, buffer, kListingBufferSize);
    if (got <= 0) return;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      const std::string_view name(entry->d_name);
      if (name == "." || name == "..") continue;
      EntryKind kind = entry->d_type == DT_DIR   ? EntryKind::kFolder
                       : entry->d_type == DT_REG ? EntryKind::kFile
                                                 : EntryKind::kOther;
      if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
        struct stat info {};
        if (::fstatat(fd, entry->d_name, &info, 0) == 0) {
          if (S_ISDIR(info.st_mode)) kind = EntryKind::kFolder;
          if (S_ISREG(info.st_mode)) kind = EntryKind::kFile;
        }
      }
      add(name, kind);
    }
  }
}

}  // namespace platform::posix

// Folders held open for a walk on POSIX systems: identity, listing and files through the
// folder's descriptor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/internal/zero_in_path.h"
#include "platform/platform.h"
#include "platform/posix/file_descriptor.h"
#include "platform/posix/listing.h"
#include "platform/posix/native_path.h"

namespace platform {
namespace {

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

std::optional<OpenFolder> OpenFolder::Open(std::string_view path) {
  std::string native = posix::NativePath(path);
  if (internal::HoldsZero(native)) return std::nullopt;
  if (native.empty()) native.push_back('.');
  posix::FileDescriptor fd(::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  return OpenFolder(fd.Release(), std::move(native));
}

OpenFolder::~OpenFolder() { Close(); }

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      path_(std::move(other.path_)),
      listed_(other.listed_) {}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, -1);
    path_ = std::move(other.path_);
    listed_ = other.listed_;
  }
  return *this;
}

void OpenFolder::Close() {
  if (handle_ >= 0) ::close(Descriptor(std::exchange(handle_, -1)));
}

std::optional<FolderId> OpenFolder::Identity() const {
  struct stat info {};
  if (::fstat(Descriptor(handle_), &info) != 0) return std::nullopt;
  return FolderId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<std::vector<NarrowFolderEntry>> OpenFolder::List() {
  // The listing reads through the held descriptor, whose place in the folder it moves to the
  // end; a second listing goes back to the start first.
  const int fd = Descriptor(handle_);
  if (std::exchange(listed_, true) && ::lseek(fd, 0, SEEK_SET) != 0) return std::nullopt;
  std::vector<NarrowFolderEntry> entries;
  posix::ReadEntries(fd, [&entries](std::string_view name, posix::EntryKind kind) {
    if (kind != posix::EntryKind::kOther) {
      entries.push_back({std::string(name), kind == posix::EntryKind::kFolder});
    }
  });
  return entries;
}

std::optional<FileReader> OpenFolder::OpenFile(std::string_view name) const {
  // The name is the entry as listed, byte for byte.
  const std::string entry(name);
  if (internal::HoldsZero(entry)) return std::nullopt;
  // The listing took folders, pipes and devices out, so the size is not asked for. Non-blocking,
  // so that a pipe put in the file's place meanwhile is not waited for.
  posix::FileDescriptor fd(
      ::openat(Descriptor(handle_), entry.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return std::nullopt;
  return FileReader(fd.Release(), FileReader::kToItsEnd);
}

}  // namespace platform

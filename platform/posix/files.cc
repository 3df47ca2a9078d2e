// Reading files, listing and creating folders on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>

#include "platform/internal/zero_in_path.h"
#include "platform/platform.h"
#include "platform/posix/file_descriptor.h"
#include "platform/posix/listing.h"
#include "platform/posix/native_path.h"
#include "platform/unicode.h"

namespace platform {
namespace {

using internal::HoldsZero;
using posix::FileDescriptor;
using posix::LastError;
using posix::NativePath;

// The size is taken once from fstat and the buffer is filled up to it. A file that grows meanwhile
// is cut at the size first seen, and one that shrinks comes back shorter, still with kRead.
FileRead ReadNative(const std::string& path, std::string buffer) {
  FileRead result;
  // On failure the buffer goes back empty, so a caller reading many files keeps its storage.
  buffer.clear();
  result.bytes = std::move(buffer);
  // A system call takes the path up to its first zero byte, so a name with a zero inside would
  // open another, shorter path.
  if (HoldsZero(path)) {
    result.error = EINVAL;
    return result;
  }
  // Non-blocking, so that opening a named pipe does not wait for a writer; the flag changes
  // nothing for regular files.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) {
    result.error = LastError();
    // ENOTDIR counts here too: for "a/b" where "a" is a plain file, the result is kNotFound.
    if (IsNotFound(result.error)) result.status = FileRead::Status::kNotFound;
    return result;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    result.status = FileRead::Status::kSizeUnknown;
    result.error = LastError();
    return result;
  }
  if (S_ISDIR(info.st_mode)) {  // a folder is a file that cannot be opened
    result.error = EISDIR;
    return result;
  }
  if (!S_ISREG(info.st_mode)) {  // nor is a pipe, socket or device: reading it may never end
    result.error = EACCES;
    return result;
  }
  const auto size = static_cast<unsigned long long>(info.st_size);
  try {
    // Resizing past max_size throws std::length_error, which the handler below does not catch;
    // throwing bad_alloc here brings both cases to kTooLarge.
    if (info.st_size < 0 || size > result.bytes.max_size()) throw std::bad_alloc();
    result.bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    result.status = FileRead::Status::kTooLarge;
    return result;
  }
  std::string& bytes = result.bytes;
  std::size_t done = 0;
  // One read may deliver less than asked, so each further one continues at `done`. An empty file
  // skips the loop and is read as empty.
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // a short read leaves the rest out
    done += static_cast<std::size_t>(got);
  }
  // Drops the zero bytes that the resize put there and no read replaced: of 10 expected bytes with
  // 7 read, 7 stay.
  bytes.resize(done);
  result.status = FileRead::Status::kRead;
  return result;
}

// lstat looks at the entry itself, so a link that leads nowhere still exists.
bool ExistsNative(const std::string& path) {
  if (HoldsZero(path)) return false;
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Calls `add(name, isFolder)` for each entry; false when the folder cannot be listed.
template <class Add>
bool ListNative(const std::string& folder, Add add) {
  if (HoldsZero(folder)) return false;
  // An empty folder name means the current one: "" is opened as "./" and "a" as "a/".
  std::string prefix = folder;
  if (prefix.empty()) prefix.push_back('.');
  if (prefix.back() != '/') prefix.push_back('/');
  const FileDescriptor dir(::open(prefix.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
  if (!dir.valid()) return false;
  // Here kOther counts as no folder, so pipes, devices and links that lead nowhere are listed like
  // files; OpenFolder::List leaves them out.
  posix::ReadEntries(dir.get(), [&add](std::string_view name, posix::EntryKind kind) {
    add(name, kind == posix::EntryKind::kFolder);
  });
  return true;
}

// Makes the last folder of the path and no parents. The process's umask narrows the 0777, and a
// name already taken gives EEXIST, which IsAlreadyExists recognizes.
ErrorCode CreateNative(const std::string& folder) {
  if (HoldsZero(folder)) return EINVAL;
  if (::mkdir(folder.c_str(), 0777) == 0) return 0;
  return LastError();
}

}  // namespace

FileRead ReadWholeFile(std::u16string_view path, std::string reuse) {
  return ReadNative(NativePath(path), std::move(reuse));
}
FileRead ReadWholeFile(std::string_view path, std::string reuse) {
  return ReadNative(NativePath(path), std::move(reuse));
}
// Opening a file here locks no writer out, so this reads just as ReadWholeFile does.
FileRead ReadWholeFileSharedWithWriters(std::u16string_view path) {
  return ReadNative(NativePath(path), {});
}

bool Exists(std::u16string_view path) { return ExistsNative(NativePath(path)); }
bool Exists(std::string_view path) { return ExistsNative(NativePath(path)); }

std::optional<std::vector<FolderEntry>> ListFolder(std::u16string_view folder) {
  std::vector<FolderEntry> entries;
  if (!ListNative(NativePath(folder), [&](std::string_view name, bool isFolder) {
        // PathFromNative keeps bytes that are not UTF-8, so the listed name can be turned back and
        // opened.
        entries.push_back({posix::PathFromNative(name), isFolder});
      }))
    return std::nullopt;
  return entries;
}

std::optional<std::vector<NarrowFolderEntry>> ListFolder(std::string_view folder) {
  std::vector<NarrowFolderEntry> entries;
  if (!ListNative(NativePath(folder), [&](std::string_view name, bool isFolder) {
        entries.push_back({std::string(name), isFolder});
      }))
    return std::nullopt;
  return entries;
}

// Device and inode together name the folder. stat follows links, so two paths to one folder give
// equal identities, which lets a caller notice a folder it has met before.
std::optional<FolderId> IdentifyFolder(std::string_view folder) {
  std::string native = NativePath(folder);
  if (HoldsZero(native)) return std::nullopt;
  if (native.empty()) native.push_back('.');
  struct stat info {};
  if (::stat(native.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return FolderId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<std::string> ResolvePath(std::string_view path) {
  std::string native = NativePath(path);
  if (HoldsZero(native)) return std::nullopt;
  if (native.empty()) native.push_back('.');
  // Given a null buffer, realpath allocates the result with malloc, hence std::free as the
  // deleter. It fails when a part of the path does not exist.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(native.c_str(), nullptr),
                                                       &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

std::optional<std::u16string> ResolvePath(std::u16string_view path) {
  // The view points into a temporary string, which lives until the call has returned.
  const std::optional<std::string> resolved = ResolvePath(std::string_view(NativePath(path)));
  if (!resolved) return std::nullopt;
  return Utf8ToUtf16(*resolved);
}

ErrorCode CreateFolder(std::u16string_view folder) { return CreateNative(NativePath(folder)); }
ErrorCode CreateFolder(std::string_view folder) { return CreateNative(NativePath(folder)); }

}  // namespace platform

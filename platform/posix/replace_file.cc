// Atomic rewrite of a file (temporary, fsync, rename, folder fsync) and lock files (flock).
#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "platform/posix/file_descriptor.h"
#include "platform/posix/native_path.h"

namespace platform {
namespace {

using posix::FileDescriptor;
using posix::LastError;
using posix::NativePath;

// The folder part of the path with its separator ("" for a bare name).
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A temporary name in the file's folder that no other writer uses: the name with a leading dot
// (hidden, and never taken for the file itself by a reader looking up names), the process id
// and a counter; O_EXCL refuses a name that is somehow taken, and the next counter is tried.
std::string TemporaryName(const std::string& path, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = FolderOf(path);
  const std::string name = path.substr(folder.size());
  return folder + "." + name + ".new-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter.fetch_add(1)) + "-" + std::to_string(attempt);
}

}  // namespace

ErrorCode ReplaceFileContent(std::u16string_view path, std::string_view content) {
  const std::string target = NativePath(path);
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;

  // A new file gets the usual bits under the umask; a replacement those of the file it
  // replaces, set on the descriptor so that the umask does not narrow them.
  std::string temporary;
  FileDescriptor fd;
  for (unsigned attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
    temporary = TemporaryName(target, attempt);
    fd = FileDescriptor(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666));
    if (!fd.valid() && errno != EEXIST) return LastError();
  }
  if (!fd.valid()) return LastError();

  // The owner and group first (a change of owner may clear set-id bits), so that the readers
  // the file had (a web server's group, say) can read the new one; when they cannot be kept
  // the file is left as it was.
  bool done = !exists || ((existing.st_uid == ::geteuid() && existing.st_gid == ::getegid()) ||
                          ::fchown(fd.get(), existing.st_uid, existing.st_gid) == 0);
  done = done && (!exists || ::fchmod(fd.get(), existing.st_mode & 07777) == 0);
  done = done && posix::WriteAll(fd.get(), content) && ::fsync(fd.get()) == 0;
  ErrorCode error = done ? 0 : LastError();
  if (fd.Close() != 0 && done) {
    done = false;
    error = LastError();
  }
  if (done && ::rename(temporary.c_str(), target.c_str()) != 0) {
    done = false;
    error = LastError();
  }
  if (!done) {
    ::unlink(temporary.c_str());
    return error == 0 ? AccessDeniedCode() : error;
  }
  const std::string folder = FolderOf(target);
  FileDescriptor dir(
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
  return 0;
}

struct FileLock::State {
  FileDescriptor fd;  // closing it releases the lock
};

FileLock::FileLock(std::unique_ptr<State> state) : state_(std::move(state)) {}
FileLock::FileLock(FileLock&&) noexcept = default;
FileLock& FileLock::operator=(FileLock&&) noexcept = default;
FileLock::~FileLock() = default;

LockTaken AcquireFileLock(std::u16string_view lockPath) {
  LockTaken taken;
  const std::string native = NativePath(lockPath);
  auto state = std::make_unique<FileLock::State>();
  // A link in the lock file's place is never followed: it could make the lock create or
  // truncate a file elsewhere.
  state->fd = FileDescriptor(
      ::open(native.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!state->fd.valid()) {
    taken.error = LastError();
    return taken;
  }
  int locked = -1;
  do {
    locked = ::flock(state->fd.get(), LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    taken.error = LastError();
    return taken;
  }
  taken.lock.emplace(std::move(state));
  return taken;
}

}  // namespace platform

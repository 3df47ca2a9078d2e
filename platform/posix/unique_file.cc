// New, uniquely named files that appear complete or not at all.
//
// The content goes into a file of the same folder that has no name an importer looks at, is
// synced, and is then linked to the first free name; link(2) fails with EEXIST rather than
// replace a name that is taken, so concurrent writers (also on other machines sharing the
// folder) never share a file, and an importer that looks only at prefixed names never sees a
// partial or empty file.
//
// On Linux that file is unnamed (O_TMPFILE): a writer that is killed halfway leaves nothing
// behind. Where the file system cannot make one, it is a named temporary ".<prefix>-partial-
// <host>-<pid>-<n>", created exclusively (the next <n> when a killed writer with the same
// process id left the name behind); temporaries left for more than a day are removed by the
// next writer.
//
// Finding them means listing the folder, which holds every posted-form file until the importer
// takes it, so a writer lists it only when a temporary may have turned a day old: the marker
// ".<prefix>-sweep" holds in its modification time the moment that can first happen (a day after
// the oldest temporary the last sweep left, or after that sweep began, whichever is earlier).
// Every temporary made later is younger than the sweep, so until then nothing can be stale and a
// writer only looks at the marker.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "platform/internal/named_temporaries.h"
#include "platform/internal/zero_in_path.h"
#include "platform/platform.h"
#include "platform/posix/file_descriptor.h"
#include "platform/posix/native_path.h"
#include "platform/unicode.h"

namespace platform {
namespace {

using posix::FileDescriptor;
using posix::LastError;
using posix::NativePath;

constexpr char kHexDigits[] = "0123456789ABCDEF";
// Names tried for a named temporary before the naming gives up with EEXIST.
constexpr unsigned kTemporaryNameTries = 1000;
// A named temporary older than this belongs to a writer that was killed.
constexpr std::time_t kStaleSeconds = 24 * 60 * 60;

std::atomic<bool> forceNamedTemporaries{false};
// The <n> of the next named temporary of this process.
std::atomic<unsigned> nextTemporaryNumber{0};

// The number in upper-case hexadecimal without leading zeros.
std::string Hex(std::uint32_t number) {
  std::string digits;
  do {
    digits.insert(digits.begin(), kHexDigits[number & 0xF]);
    number >>= 4;
  } while (number != 0);
  return digits;
}

// Where the name search starts: the low 16 bits of a millisecond clock, never 0.
std::uint16_t StartNumber() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  const auto number = static_cast<std::uint16_t>(ms & 0xFFFF);
  return number == 0 ? 1 : number;
}

void SyncFolder(const std::string& folder) {
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
}

// The start of every named temporary's name: "." keeps it out of the importer's sight.
std::string TemporaryStem(std::string_view prefix) {
  return "." + std::string(prefix) + "-partial-";
}

// The marker whose modification time says when the next sweep is due; not a temporary's name.
std::string SweepMarkerPath(const std::string& folder, std::string_view prefix) {
  return folder + "." + std::string(prefix) + "-sweep";
}

// The named temporary number `number` of this process: the host name and process id keep the
// writers of other machines and processes apart.
std::string TemporaryPath(const std::string& folder, std::string_view prefix, unsigned number) {
  char host[64] = {};
  ::gethostname(host, sizeof host - 1);
  return folder + TemporaryStem(prefix) + host + "-" + std::to_string(::getpid()) + "-" +
         std::to_string(number);
}

// Removes the named temporaries of `folder` that were last changed more than a day ago. Only
// regular files with the temporaries' name are touched; links are not followed. Returns when the
// next sweep is due (a day after the oldest temporary left, or after this sweep began), or empty
// optional when the folder could not be listed.
std::optional<std::time_t> RemoveStaleTemporaries(const std::string& folder,
                                                  std::string_view prefix) {
  struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  const std::time_t now = std::time(nullptr);
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) return std::nullopt;
  const std::string stem = TemporaryStem(prefix);
  std::time_t oldestLeft = now;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name(entry->d_name);
    if (!name.starts_with(stem)) continue;
    struct stat info {};
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode)) continue;
    if (now - info.st_mtime > kStaleSeconds) {
      ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
    } else if (info.st_mtime < oldestLeft) {
      oldestLeft = info.st_mtime;
    }
  }
  return oldestLeft + kStaleSeconds;
}

// True unless the marker says that no temporary can be a day old yet. A missing marker, one that
// is no regular file, and a due time more than a day ahead (the clock was set back) all sweep.
bool SweepIsDue(const std::string& marker) {
  struct stat info {};
  if (::lstat(marker.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return true;
  const std::time_t now = std::time(nullptr);
  return info.st_mtime <= now || info.st_mtime - now > kStaleSeconds;
}

void SetSweepDue(const std::string& marker, std::time_t due) {
  FileDescriptor fd(
      ::open(marker.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
  if (!fd.valid()) return;
  const struct timespec times[2] = {{due, 0}, {due, 0}};
  ::futimens(fd.get(), times);
}

// Sweeps the folder's stale temporaries when a temporary may have turned a day old.
void RemoveStaleTemporariesWhenDue(const std::string& folder, std::string_view prefix) {
  const std::string marker = SweepMarkerPath(folder, prefix);
  if (!SweepIsDue(marker)) return;
  if (const std::optional<std::time_t> due = RemoveStaleTemporaries(folder, prefix)) {
    SetSweepDue(marker, *due);
  }
}

// The file the content is written to before it gets its name.
struct StagedFile {
  FileDescriptor fd;
  std::string temporaryPath;  // empty for an unnamed file
  ErrorCode error = 0;        // why there is none, when fd is not valid
};

bool UnnamedFilesUnsupported(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

StagedFile StageNamed(const std::string& folder, std::string_view prefix) {
  RemoveStaleTemporariesWhenDue(folder, prefix);
  StagedFile staged;
  for (unsigned tries = 0; tries < kTemporaryNameTries; ++tries) {
    std::string path = TemporaryPath(folder, prefix, nextTemporaryNumber++);
    staged.fd = FileDescriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (staged.fd.valid()) {
      staged.temporaryPath = std::move(path);
      return staged;
    }
    if (errno != EEXIST) break;
  }
  staged.error = LastError();
  return staged;
}

StagedFile Stage(const std::string& folder, std::string_view prefix) {
  if (!forceNamedTemporaries) {
    StagedFile staged;
    staged.fd = FileDescriptor(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (staged.fd.valid()) return staged;
    staged.error = LastError();
    if (!UnnamedFilesUnsupported(errno)) return staged;
  }
  return StageNamed(folder, prefix);
}

// Gives the staged file the name; 0 when done, else errno (EEXIST when the name is taken).
int LinkTo(const StagedFile& staged, const std::string& name) {
  if (!staged.temporaryPath.empty()) {
    return ::link(staged.temporaryPath.c_str(), name.c_str()) == 0 ? 0 : errno;
  }
  const std::string self = "/proc/self/fd/" + std::to_string(staged.fd.get());
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != ENOENT) return errno;
  // No /proc: the file descriptor itself (needs the right to open files by handle).
  return ::linkat(staged.fd.get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

void Discard(StagedFile& staged) {
  staged.fd.Close();
  if (!staged.temporaryPath.empty()) ::unlink(staged.temporaryPath.c_str());
}

// The name a staged file was linked to, or why it got none.
struct Published {
  std::string name;  // empty when none
  ErrorCode error = 0;
};

// Links the staged file to the first free name.
Published Publish(const StagedFile& staged, const std::string& folder,
                  const std::string& namePrefix) {
  std::uint16_t number = StartNumber();
  for (std::uint32_t tries = 0; tries < 0xFFFF; ++tries) {
    std::string name = folder + namePrefix + Hex(number) + ".tmp";
    const int linkError = LinkTo(staged, name);
    if (linkError == 0) return {std::move(name), 0};
    if (linkError != EEXIST) return {{}, static_cast<ErrorCode>(linkError)};
    number = number == 0xFFFF ? 1 : static_cast<std::uint16_t>(number + 1);
  }
  return {{}, static_cast<ErrorCode>(EEXIST)};
}

// Writes the content into the staged file and gives it the first free name.
NewFile WriteAndPublish(StagedFile staged, const std::string& folder, const std::string& namePrefix,
                        std::string_view content) {
  NewFile result;
  // A file that could not be written in full is never published: it would lose part of the
  // post while the page said it was posted.
  if (!posix::WriteAll(staged.fd.get(), content) || ::fsync(staged.fd.get()) != 0) {
    result.status = NewFile::Status::kCannotOpen;
    result.error = LastError();
    Discard(staged);
    return result;
  }
  const Published published = Publish(staged, folder, namePrefix);
  const ErrorCode closeError = staged.fd.Close() == 0 ? 0 : LastError();
  if (!staged.temporaryPath.empty()) ::unlink(staged.temporaryPath.c_str());
  if (published.name.empty()) {
    result.status = NewFile::Status::kNoName;
    result.error = published.error;
    return result;
  }
  if (closeError != 0) {  // the content may not have reached the disk: the name is given back
    ::unlink(published.name.c_str());
    result.status = NewFile::Status::kCannotOpen;
    result.error = closeError;
    return result;
  }
  SyncFolder(folder);
  result.status = NewFile::Status::kWritten;
  result.path = posix::PathFromNative(published.name);
  return result;
}

}  // namespace

NewFile WriteUniqueFile(std::u16string_view folder, std::u16string_view prefix,
                        std::string_view content) {
  std::string native = NativePath(folder);
  if (native.empty() || native.back() != '/') native.push_back('/');
  const std::string namePrefix = NativePath(prefix);
  if (internal::HoldsZero(native) || internal::HoldsZero(namePrefix)) {
    NewFile result;
    result.error = EINVAL;
    return result;
  }

  StagedFile staged = Stage(native, namePrefix);
  if (!staged.fd.valid()) {
    NewFile result;
    result.status = NewFile::Status::kNoName;
    result.error = staged.error;
    return result;
  }
  const bool unnamed = staged.temporaryPath.empty();
  NewFile result = WriteAndPublish(std::move(staged), native, namePrefix, content);
  // An unnamed file that could be written but not linked (no /proc, and no right to link by
  // file descriptor) leaves the named way to try.
  if (unnamed && result.status == NewFile::Status::kNoName && !IsAlreadyExists(result.error)) {
    StagedFile named = StageNamed(native, namePrefix);
    if (named.fd.valid()) result = WriteAndPublish(std::move(named), native, namePrefix, content);
  }
  return result;
}

namespace internal {

ScopedNamedTemporaries::ScopedNamedTemporaries()
    : previous_(forceNamedTemporaries.exchange(true)) {}
ScopedNamedTemporaries::~ScopedNamedTemporaries() { forceNamedTemporaries = previous_; }

std::string NextTemporaryPath(std::string_view folder, std::string_view prefix, unsigned later) {
  return TemporaryPath(std::string(folder), prefix, nextTemporaryNumber + later);
}

}  // namespace internal
}  // namespace platform

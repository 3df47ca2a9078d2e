// Rewriting a file so that readers see the old content or the new, never a mix or a part.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {

// Replaces the file at `path` (or creates it) with `content`: the content goes into a new
// temporary file with a unique name in the same folder, is synced to the disk and then renamed
// over `path` in one step (POSIX: rename(2), then the folder is synced; Windows: MoveFileExW
// with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH). A file that existed keeps its
// owner, group and permission bits (POSIX); when its owner and group cannot be kept (a process
// that is not root rewriting another's file) nothing is replaced and the error is returned.
// A link at `path` is replaced by the file, not followed: pass the link's target to change it. On failure the file at `path` is unchanged, the temporary is removed
// and the platform's error code is returned; 0 on success.
ErrorCode ReplaceFileContent(std::u16string_view path, std::string_view content);

// An exclusive lock on a lock file, held while the object lives. The lock file is created when
// missing and left in place (removing it would let a waiter and a newcomer lock different
// files). The lock is released when the object goes and when the process ends in any way, so a
// crashed holder never leaves it taken.
class FileLock {
 public:
  FileLock(FileLock&&) noexcept;
  FileLock& operator=(FileLock&&) noexcept;
  ~FileLock();

  struct State;
  explicit FileLock(std::unique_ptr<State> state);

 private:
  std::unique_ptr<State> state_;
};

// What taking a lock gave: the lock, or the platform's error code.
struct LockTaken {
  std::optional<FileLock> lock;
  ErrorCode error = 0;
};

// Waits until the lock is free and takes it. Fails when the lock file cannot be opened or
// locked, and when a link stands in its place (never followed: ELOOP on POSIX,
// ERROR_CANT_ACCESS_FILE on Windows).
LockTaken AcquireFileLock(std::u16string_view lockPath);

}  // namespace platform

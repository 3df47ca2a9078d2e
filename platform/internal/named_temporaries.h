// For tests of the POSIX posted-file writer: the way it takes on file systems that have no
// unnamed files (O_TMPFILE), made reachable on any file system.
#pragma once

#include <string>
#include <string_view>

namespace platform::internal {

// While it lives, WriteUniqueFile writes through a named temporary, as where the file system
// cannot make an unnamed file.
class ScopedNamedTemporaries {
 public:
  ScopedNamedTemporaries();
  ~ScopedNamedTemporaries();
  ScopedNamedTemporaries(const ScopedNamedTemporaries&) = delete;
  ScopedNamedTemporaries& operator=(const ScopedNamedTemporaries&) = delete;

 private:
  bool previous_;
};

// The path of the named temporary that the next WriteUniqueFile into `folder` (ending in '/')
// tries first, and the one it tries after that name is taken.
std::string NextTemporaryPath(std::string_view folder, std::string_view prefix, unsigned later = 0);

}  // namespace platform::internal

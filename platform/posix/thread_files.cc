// A thread's own table of open files on POSIX systems: Linux can unshare it from the process.
#include <sched.h>

#include "platform/platform.h"

namespace platform {

bool UseOwnFileTable() {
#if defined(__linux__) && !defined(__SANITIZE_THREAD__)
  return ::unshare(CLONE_FILES) == 0;
#else
  // ThreadSanitizer takes a descriptor number for the same file on every thread, so it would
  // see two threads' own descriptors of one number as one shared file: under it the threads
  // keep the process's table.
  return false;
#endif
}

}  // namespace platform

// Modification times from stat(2).
#include "platform/file_time.h"

#include <sys/stat.h>

#include "platform/internal/zero_in_path.h"
#include "platform/posix/native_path.h"

namespace platform {

// Follows links, so a link gives the time of what it leads to.
std::optional<std::int64_t> ModificationTime(std::u16string_view path) {
  const std::string native = posix::NativePath(path);
  struct stat status {};
  if (internal::HoldsZero(native) || ::stat(native.c_str(), &status) != 0) return std::nullopt;
  // Seconds are widened to 64 bits before the scaling: 2 seconds and 5 nanoseconds give
  // 2000000005.
  return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
         static_cast<std::int64_t>(status.st_mtim.tv_nsec);
}

}  // namespace platform

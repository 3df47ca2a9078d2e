// Modification times from stat(2).
#include "platform/file_time.h"

#include <sys/stat.h>

#include "platform/posix/native_path.h"

namespace platform {

std::optional<std::int64_t> ModificationTime(std::u16string_view path) {
  struct stat status {};
  if (::stat(posix::NativePath(path).c_str(), &status) != 0) return std::nullopt;
  return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
         static_cast<std::int64_t>(status.st_mtim.tv_nsec);
}

}  // namespace platform

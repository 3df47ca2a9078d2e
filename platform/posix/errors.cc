// Error numbers and folder separators of POSIX systems.
#include <cerrno>

#include "platform/platform.h"

namespace platform {

const char16_t kFolderSeparator = u'/';
const char kFolderSeparatorNarrow = '/';

bool IsNotFound(ErrorCode code) { return code == ENOENT || code == ENOTDIR; }
bool IsAlreadyExists(ErrorCode code) { return code == EEXIST; }
ErrorCode AccessDeniedCode() { return EACCES; }

}  // namespace platform

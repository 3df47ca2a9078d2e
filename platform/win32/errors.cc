// Error numbers and folder separators of Windows.
#include "platform/platform.h"
#include "platform/win32/windows_api.h"

namespace platform {

const char16_t kFolderSeparator = u'\\';
const char kFolderSeparatorNarrow = '\\';

// ERROR_DIRECTORY is what a folder that is missing, or is a file, gives where a folder is
// expected (GetTempFileNameW, for one), as ENOTDIR does on POSIX.
bool IsNotFound(ErrorCode code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_DIRECTORY;
}
bool IsAlreadyExists(ErrorCode code) {
  return code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS;
}
ErrorCode AccessDeniedCode() { return ERROR_ACCESS_DENIED; }

}  // namespace platform

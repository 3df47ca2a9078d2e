// Error numbers and folder separators of Windows.
#include <string>

#include "platform/platform.h"
#include "platform/unicode.h"
#include "platform/win32/native_path.h"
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

std::u16string ErrorMessage(ErrorCode code) {
  wchar_t buffer[512] = {};
  DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, buffer, 512, nullptr);
  while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' ||
                        buffer[length - 1] == L' ' || buffer[length - 1] == L'.'))
    --length;
  if (length == 0) return u"error " + Widen(std::to_string(code));
  return win32::FromNative(std::wstring_view(buffer, length));
}

}  // namespace platform

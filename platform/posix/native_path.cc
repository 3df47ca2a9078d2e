#include "platform/posix/native_path.h"

#include <algorithm>
#include <cerrno>

#include "platform/unicode.h"

namespace platform::posix {

std::string NativePath(std::string_view path) {
  std::string native(path);
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

std::string NativePath(std::u16string_view path) { return NativePath(Utf16ToUtf8(path)); }

unsigned LastError() { return static_cast<unsigned>(errno); }

}  // namespace platform::posix

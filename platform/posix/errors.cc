// Error numbers and folder separators of POSIX systems.
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/unicode.h"

namespace platform {
namespace {

// strerror_r comes in two forms: the XSI one returns a status and fills the buffer, the GNU one
// returns the text (which may or may not be the buffer).
[[maybe_unused]] const char* MessageOf(int status, const char* buffer) {
  return status == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* MessageOf(const char* text, const char*) { return text; }

}  // namespace

const char16_t kFolderSeparator = u'/';
const char kFolderSeparatorNarrow = '/';

bool IsNotFound(ErrorCode code) { return code == ENOENT || code == ENOTDIR; }
bool IsAlreadyExists(ErrorCode code) { return code == EEXIST; }
ErrorCode AccessDeniedCode() { return EACCES; }

std::u16string ErrorMessage(ErrorCode code) {
  char buffer[256] = {};
  const char* text = MessageOf(::strerror_r(static_cast<int>(code), buffer, sizeof buffer), buffer);
  if (text == nullptr || *text == '\0') return u"error " + Widen(std::to_string(code));
  return Utf8ToUtf16(text);
}

}  // namespace platform

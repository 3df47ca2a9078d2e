/*
 * Passes narrow paths through as given and converts wide ones to and from UTF-8; LastError must
 * run before another call changes errno.
 */
#include "platform/posix/native_path.h"

#include <cerrno>

#include "platform/unicode.h"

namespace platform::posix {

std::string NativePath(std::string_view path) { return std::string(path); }

std::string NativePath(std::u16string_view path) { return Utf16ToUtf8Lossless(path); }

std::u16string PathFromNative(std::string_view path) { return Utf8ToUtf16Lossless(path); }

unsigned LastError() { return static_cast<unsigned>(errno); }

}  // namespace platform::posix

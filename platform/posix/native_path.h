// Paths as the POSIX system calls take them.
#pragma once

#include <string>
#include <string_view>

namespace platform::posix {

// The bytes of the path as the system calls take them: UTF-8 (wide; a code unit that stands for
// a byte that is not UTF-8 becomes that byte again) or the bytes as given (narrow). A backslash
// is an ordinary character of a name here.
std::string NativePath(std::u16string_view path);
std::string NativePath(std::string_view path);

// A path or name the system gave, as a wide text that NativePath turns back into the same bytes.
std::u16string PathFromNative(std::string_view path);

// The current errno as an ErrorCode-sized number.
unsigned LastError();

}  // namespace platform::posix

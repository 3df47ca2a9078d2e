// Paths as the POSIX system calls take them.
#pragma once

#include <string>
#include <string_view>

namespace platform::posix {

// UTF-8 (wide) or the bytes (narrow) of the path, with every backslash turned into '/'.
std::string NativePath(std::u16string_view path);
std::string NativePath(std::string_view path);

// The current errno as an ErrorCode-sized number.
unsigned LastError();

}  // namespace platform::posix

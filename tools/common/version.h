// The version line every admin tool shows for --version.
#pragma once

#include <string>
#include <string_view>

namespace tools {

// "<tool> <version of the project>" and LF.
std::u16string VersionLine(std::u16string_view tool);

}  // namespace tools

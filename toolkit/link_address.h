// Addresses taken from a request and written into a page as a link.
#pragma once

#include <span>
#include <string_view>

namespace toolkit {

// True when a page may link to the address without the link running script: a relative
// reference (no scheme) or an address whose scheme is one of `schemes` (compared regardless of
// ASCII letter case), with no blank or control character anywhere, since browsers drop those
// and " javascript:" or "java\tscript:" would still run. A scheme is an ASCII letter followed by
// letters, digits, '+', '-' or '.', up to the first ':'.
bool IsSafeLinkAddress(std::u16string_view address, std::span<const std::u16string_view> schemes);
bool IsSafeLinkAddress(std::string_view address, std::span<const std::string_view> schemes);

}  // namespace toolkit

// Escapes that make request text safe to echo.
#pragma once

#include <string>
#include <string_view>

namespace toolkit {

// HTML text and attribute values (formpost): ASCII letters and digits copied; controls other
// than U+0009..U+000D and U+007F dropped; other units below U+0100 as "&#xHH;", the rest (each
// surrogate on its own) as "&#xHHHH;", upper-case hexadecimal.
std::u16string HtmlEscape(std::u16string_view text);

// Double-quoted script strings (pageserve): the same classes as HtmlEscape, written "\xHH" and
// "\uHHHH".
std::u16string ScriptEscape(std::u16string_view text);

// Text echoed into HTML text or a double-quoted attribute (sitefind's echoes of the request, and
// every value of the three programs' traces): '&', '<', '>', '"' and '\'' become "&amp;",
// "&lt;", "&gt;", "&quot;" and "&#39;"; every other byte or code unit stays.
std::string HtmlAttributeEscape(std::string_view text);
std::u16string HtmlAttributeEscape(std::u16string_view text);

}  // namespace toolkit

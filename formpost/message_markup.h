// The message texts a form sends ("invaliduserstr=", "formpostedstr=", "cannotpoststr=") are
// HTML, but they come from the request, so any link to formpost can carry them: they keep their
// formatting and lose whatever could run script.
#pragma once

#include <string>
#include <string_view>

namespace formpost {

// The text with every "<" written as "&lt;" except where it begins a whole, well-formed tag of
// the formatting kind: b, i, u, em, strong, br, p, hr, font (size, color, face), span and div
// (class), a (href, target), or the closing tag of one of them. Tag and attribute names in any
// letter case; each attribute at most once, its value in double quotes without '<', '>' or a
// control character; an href only a relative address or an http:, https: or mailto: one, with
// no blank, '&' (a character reference could hide a scheme) or backslash in it. Everything but
// such "<" stays as it is.
std::u16string KeepFormattingOnly(std::u16string_view html);

}  // namespace formpost

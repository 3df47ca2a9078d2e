// Texts and paths as the wide (W) Windows functions take them.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/windows_api.h"

namespace platform::win32 {

// Wide paths pass unchanged (UTF-16 both sides); 8-bit paths are in the ANSI code page.
std::wstring NativePath(std::u16string_view path);
std::wstring NativePath(std::string_view path);

// The text in the given code page, and back. Never fails: characters the code page lacks come
// out as the conversion's default character.
std::wstring DecodeCodePage(UINT codePage, std::string_view bytes);
std::string EncodeCodePage(UINT codePage, std::wstring_view text);

// UTF-16 code units from a wide Windows text, and the reverse.
std::u16string FromNative(std::wstring_view text);
std::wstring ToNative(std::u16string_view text);

// GetLastError() of the failed call that came just before.
unsigned LastError();

}  // namespace platform::win32

// Reading a folder listing on Windows, for every listing service: the entries are read through a
// handle of the folder, so a folder held open is listed without being opened again.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/win32/windows_api.h"

namespace platform::win32 {

// Calls `add(name, isFolder)` for each entry but "." and ".." of the folder opened for listing
// (see OpenForListing), from its first entry on; `isFolder` is the entry's own attribute, so a
// link to a folder counts as a folder. False when the folder cannot be listed; a query that
// fails later ends the listing there, as FindNextFileW ends it.
template <class Add>
bool ReadEntries(HANDLE folder, Add add) {
  // Not on the stack, where all of it would be touched: only what a listing fills is. (The
  // allocation is aligned for the entries' 64-bit members.)
  constexpr DWORD kBufferSize = 32 * 1024;
  const auto buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
  // The first query starts from the first entry, whatever was listed through the handle before.
  FILE_INFO_BY_HANDLE_CLASS query = FileIdBothDirectoryRestartInfo;
  for (bool first = true;; first = false) {
    if (!::GetFileInformationByHandleEx(folder, query, buffer.get(), kBufferSize)) {
      // A folder without any entry at all (a drive's root) has nothing to give.
      const DWORD error = ::GetLastError();
      return !first || error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND;
    }
    query = FileIdBothDirectoryInfo;
    for (std::size_t at = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.get() + at);
      const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") {
        add(name, (entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
      }
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
}

}  // namespace platform::win32

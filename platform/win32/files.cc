// Reading files, listing and creating folders on Windows, through the wide (W) functions.
#include <algorithm>
#include <new>

#include "platform/internal/zero_in_path.h"
#include "platform/platform.h"
#include "platform/win32/handle.h"
#include "platform/win32/listing.h"
#include "platform/win32/native_path.h"

namespace platform {
namespace {

using internal::HoldsZero;
using win32::EncodeCodePage;
using win32::FileHandle;
using win32::FromNative;
using win32::LastError;
using win32::NativePath;

// `share` says what others may do while the file is read; a folder fails with access denied.
FileRead ReadNative(const std::wstring& path, std::string buffer, DWORD share = FILE_SHARE_READ) {
  FileRead result;
  // The path goes on as zero-terminated text, so a zero inside it would open whatever the part
  // before the zero names.
  if (HoldsZero(path)) {
    result.error = ERROR_INVALID_NAME;
    return result;
  }
  // With the default share the open fails while another handle has the file open for writing.
  FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    result.error = LastError();
    if (IsNotFound(result.error)) result.status = FileRead::Status::kNotFound;
    return result;
  }
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) {
    result.status = FileRead::Status::kSizeUnknown;
    result.error = LastError();
    return result;
  }
  // No call has failed here, so no error code is stored.
  if (size.QuadPart < 0) {
    result.status = FileRead::Status::kSizeUnknown;
    return result;
  }
  const auto bytes = static_cast<unsigned long long>(size.QuadPart);
  try {
    // The test comes before the cast: with a 32-bit size_t, 4294967297 bytes would turn into 1. It
    // throws bad_alloc itself because resize beyond max_size throws length_error, which the catch
    // below does not take.
    if (bytes > buffer.max_size()) throw std::bad_alloc();
    buffer.resize(static_cast<std::size_t>(bytes));
  } catch (const std::bad_alloc&) {
    result.status = FileRead::Status::kTooLarge;
    return result;
  }
  std::size_t done = 0;
  while (done < buffer.size()) {
    // ReadFile counts in DWORD, so a large file is read in steps: 2.5 GiB takes calls of 1, 1 and
    // 0.5 GiB.
    constexpr std::size_t kMaxRead = 1u << 30;
    const auto want = static_cast<DWORD>(std::min(kMaxRead, buffer.size() - done));
    DWORD got = 0;
    // Success with no bytes means the end of the file, reached early when it has shrunk since its
    // size was asked.
    if (!::ReadFile(file.get(), buffer.data() + done, want, &got, nullptr) || got == 0) break;
    done += got;  // a short read leaves the rest out
  }
  // Cuts off what resize provided but no read filled. Bytes appended after the size was asked are
  // not read.
  buffer.resize(done);
  result.status = FileRead::Status::kRead;
  result.bytes = std::move(buffer);
  return result;
}

// Folders count too. Any failure to get the attributes gives false, not just a missing entry.
bool ExistsNative(const std::wstring& path) {
  return !HoldsZero(path) && ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Calls `add(name, isFolder)` for each entry; false when the folder cannot be listed.
template <class Add>
bool ListNative(std::wstring folder, Add add) {
  const FileHandle handle = win32::OpenForListing(std::move(folder));
  // The handle stays open until the last `add` has returned. False comes only before the first
  // `add`, so a caller never holds half a list then.
  return handle.valid() && win32::ReadEntries(handle.get(), add);
}

// Makes only the last folder of the path: a missing parent is an error, and so is a folder that
// exists already. 0 is success.
ErrorCode CreateNative(const std::wstring& folder) {
  if (HoldsZero(folder)) return ERROR_INVALID_NAME;
  if (::CreateDirectoryW(folder.c_str(), nullptr)) return 0;
  return LastError();
}

// "\\?\C:\x" is "C:\x" and "\\?\UNC\server\share" is "\\server\share".
std::wstring WithoutLongPathPrefix(std::wstring path) {
  constexpr std::wstring_view kUnc = L"\\\\?\\UNC\\";
  constexpr std::wstring_view kLong = L"\\\\?\\";
  // The longer prefix is tested first because it begins with the shorter one:
  // "\\?\UNC\server\share" would otherwise become "UNC\server\share", a relative path.
  if (path.starts_with(kUnc)) return L"\\\\" + path.substr(kUnc.size());
  if (path.starts_with(kLong)) return path.substr(kLong.size());
  return path;
}

// The path of the opened entry with every link resolved, without the long-path prefix.
std::optional<std::wstring> FinalPath(const FileHandle& handle) {
  if (!handle.valid()) return std::nullopt;
  std::wstring resolved(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(
        handle.get(), resolved.data(), static_cast<DWORD>(resolved.size()), VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    // On success the length leaves out the terminator, so it is below the buffer size. A path of
    // 300 characters gives 301 for the first buffer of 260, then 300 for the one of 301.
    if (length < resolved.size()) {
      resolved.resize(length);
      break;
    }
    resolved.resize(length);  // too small: `length` is the size needed, terminator included
  }
  return WithoutLongPathPrefix(std::move(resolved));
}

}  // namespace

namespace win32 {

FileHandle OpenForAttributes(std::wstring native) {
  if (HoldsZero(native)) return FileHandle();
  if (native.empty()) native = L".";
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder. The full sharing keeps this
  // handle from blocking others who read, write, rename or delete the entry.
  return FileHandle(::CreateFileW(native.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

FileHandle OpenForListing(std::wstring native) {
  if (HoldsZero(native)) return FileHandle();
  if (native.empty()) native = L".";
  // FILE_READ_ATTRIBUTES is asked for as well so that IdentifyOpened works on the same handle. A
  // plain file can be opened this way too, so success does not prove that the path is a folder.
  return FileHandle(::CreateFileW(native.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// Only borrows the handle; the caller still closes it.
std::optional<FolderId> IdentifyOpened(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return std::nullopt;
  // Widened before the shift, as a 32-bit value cannot be shifted by 32. High 2 and low 5 give
  // 8589934597. The index is unique only within its volume, so the serial number goes with it.
  const std::uint64_t index =
      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return FolderId{info.dwVolumeSerialNumber, index};
}

}  // namespace win32

// The memory of `reuse` is moved through to the result, which saves an allocation when its
// capacity suffices. Its old content is overwritten, and on failure the buffer is not handed back.
FileRead ReadWholeFile(std::u16string_view path, std::string reuse) {
  return ReadNative(NativePath(path), std::move(reuse));
}
FileRead ReadWholeFile(std::string_view path, std::string reuse) {
  return ReadNative(NativePath(path), std::move(reuse));
}
// Opens files that someone is still writing, such as a growing log; the result ends at the size
// found after opening.
FileRead ReadWholeFileSharedWithWriters(std::u16string_view path) {
  return ReadNative(NativePath(path), {}, FILE_SHARE_READ | FILE_SHARE_WRITE);
}

bool Exists(std::u16string_view path) { return ExistsNative(NativePath(path)); }
bool Exists(std::string_view path) { return ExistsNative(NativePath(path)); }

// An empty folder gives an empty vector; the empty optional means that it could not be listed.
std::optional<std::vector<FolderEntry>> ListFolder(std::u16string_view folder) {
  std::vector<FolderEntry> entries;
  if (!ListNative(NativePath(folder), [&](std::wstring_view name, bool isFolder) {
        entries.push_back({FromNative(name), isFolder});
      }))
    return std::nullopt;
  return entries;
}

// A name with characters outside the ANSI code page comes out changed and may not lead back to its
// entry; the UTF-16 overload keeps it exact.
std::optional<std::vector<NarrowFolderEntry>> ListFolder(std::string_view folder) {
  std::vector<NarrowFolderEntry> entries;
  if (!ListNative(NativePath(folder), [&](std::wstring_view name, bool isFolder) {
        entries.push_back({EncodeCodePage(CP_ACP, name), isFolder});
      }))
    return std::nullopt;
  return entries;
}

std::optional<FolderId> IdentifyFolder(std::string_view folder) {
  const FileHandle handle = win32::OpenForAttributes(NativePath(folder));
  if (!handle.valid()) return std::nullopt;
  return win32::IdentifyOpened(handle.get());
}

std::optional<std::string> ResolvePath(std::string_view path) {
  // The temporary handle lives until the end of this statement, long enough for FinalPath to query
  // it. The entry must exist, since it has to be opened.
  std::optional<std::wstring> resolved = FinalPath(win32::OpenForAttributes(NativePath(path)));
  if (!resolved) return std::nullopt;
  return EncodeCodePage(CP_ACP, *resolved);
}

std::optional<std::u16string> ResolvePath(std::u16string_view path) {
  std::optional<std::wstring> resolved = FinalPath(win32::OpenForAttributes(NativePath(path)));
  if (!resolved) return std::nullopt;
  return FromNative(*resolved);
}

ErrorCode CreateFolder(std::u16string_view folder) { return CreateNative(NativePath(folder)); }
ErrorCode CreateFolder(std::string_view folder) { return CreateNative(NativePath(folder)); }

}  // namespace platform

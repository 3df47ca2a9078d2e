// Folders held open for a walk on Windows: the identity and the listing from the opened folder,
// the files through the folder's path (the folder stays open meanwhile).
#include <utility>

#include "platform/platform.h"
#include "platform/win32/handle.h"
#include "platform/win32/listing.h"
#include "platform/win32/native_path.h"

namespace platform {

using win32::FromStored;
using win32::NoStoredHandle;
using win32::StoredHandle;

std::optional<OpenFolder> OpenFolder::Open(std::string_view path) {
  win32::FileHandle folder = win32::OpenForListing(win32::NativePath(path));
  if (!folder.valid() || !win32::IdentifyOpened(folder.get())) return std::nullopt;
  return OpenFolder(StoredHandle(folder.Release()), std::string(path));
}

OpenFolder::~OpenFolder() { Close(); }

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : handle_(std::exchange(other.handle_, NoStoredHandle())),
      path_(std::move(other.path_)),
      listed_(other.listed_) {}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, NoStoredHandle());
    path_ = std::move(other.path_);
    listed_ = other.listed_;
  }
  return *this;
}

void OpenFolder::Close() {
  if (handle_ != NoStoredHandle())
    ::CloseHandle(FromStored(std::exchange(handle_, NoStoredHandle())));
}

std::optional<FolderId> OpenFolder::Identity() const {
  return win32::IdentifyOpened(FromStored(handle_));
}

std::optional<std::vector<NarrowFolderEntry>> OpenFolder::List() {
  std::vector<NarrowFolderEntry> entries;
  if (!win32::ReadEntries(FromStored(handle_), [&entries](std::wstring_view name, bool isFolder) {
        entries.push_back({win32::EncodeCodePage(CP_ACP, name), isFolder});
      }))
    return std::nullopt;
  listed_ = true;
  return entries;
}

std::optional<FileReader> OpenFolder::OpenFile(std::string_view name) const {
  std::string path = path_;
  if (!path.empty() && !IsSeparator(static_cast<unsigned char>(path.back()))) path += '\\';
  path += name;
  // Opened as FileReader::Open opens a file; its size is not asked for.
  win32::FileHandle file = win32::OpenForReading(path);
  if (!file.valid()) return std::nullopt;
  return FileReader(StoredHandle(file.Release()), FileReader::kToItsEnd);
}

}  // namespace platform

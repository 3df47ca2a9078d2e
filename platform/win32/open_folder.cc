// Folders held open for a walk on Windows: the identity from the opened folder, the listing and
// the files through the folder's path (the folder stays open meanwhile).
#include <utility>

#include "platform/platform.h"
#include "platform/win32/handle.h"

namespace platform {
namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
const std::intptr_t kNoHandle = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);

}  // namespace

std::optional<OpenFolder> OpenFolder::Open(std::string_view path) {
  win32::FileHandle folder = win32::OpenForAttributes(path);
  if (!folder.valid() || !win32::IdentifyOpened(folder.get())) return std::nullopt;
  return OpenFolder(reinterpret_cast<std::intptr_t>(folder.Release()), std::string(path));
}

OpenFolder::~OpenFolder() { Close(); }

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)), path_(std::move(other.path_)) {}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, kNoHandle);
    path_ = std::move(other.path_);
  }
  return *this;
}

void OpenFolder::Close() {
  if (handle_ != kNoHandle) ::CloseHandle(AsHandle(std::exchange(handle_, kNoHandle)));
}

std::optional<FolderId> OpenFolder::Identity() const { return win32::IdentifyOpened(AsHandle(handle_)); }

std::optional<std::vector<NarrowFolderEntry>> OpenFolder::List() const { return ListFolder(path_); }

std::optional<FileReader> OpenFolder::OpenFile(std::string_view name) const {
  std::string path = path_;
  if (!path.empty() && !IsSeparator(static_cast<unsigned char>(path.back()))) path += '\\';
  path += name;
  return FileReader::Open(path);
}

}  // namespace platform

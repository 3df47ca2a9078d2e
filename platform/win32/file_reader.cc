// Reading a file piece by piece on Windows, through the wide (W) functions.
#include <algorithm>
#include <utility>

#include "platform/internal/zero_in_path.h"
#include "platform/platform.h"
#include "platform/win32/handle.h"
#include "platform/win32/native_path.h"

namespace platform {

using win32::FromStored;
using win32::NoStoredHandle;
using win32::StoredHandle;

namespace win32 {

FileHandle OpenForReading(std::string_view path) {
  const std::wstring native = NativePath(path);
  if (internal::HoldsZero(native)) return FileHandle();
  return FileHandle(::CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace win32

std::optional<FileReader> FileReader::Open(std::string_view path) {
  return Adopt(StoredHandle(win32::OpenForReading(path).Release()));
}

std::optional<FileReader> FileReader::Adopt(std::intptr_t handle) {
  win32::FileHandle file(FromStored(handle));
  if (!file.valid()) return std::nullopt;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return std::nullopt;
  return FileReader(StoredHandle(file.Release()), static_cast<std::uint64_t>(size.QuadPart));
}

FileReader::~FileReader() { Close(); }

FileReader::FileReader(FileReader&& other) noexcept
    : handle_(std::exchange(other.handle_, NoStoredHandle())),
      left_(std::exchange(other.left_, 0)) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, NoStoredHandle());
    left_ = std::exchange(other.left_, 0);
  }
  return *this;
}

void FileReader::Close() {
  if (handle_ != NoStoredHandle())
    ::CloseHandle(FromStored(std::exchange(handle_, NoStoredHandle())));
}

std::size_t FileReader::Read(std::span<char> buffer) {
  constexpr std::uint64_t kMaxRead = 1u << 30;
  const auto want = static_cast<DWORD>(std::min({std::uint64_t{buffer.size()}, left_, kMaxRead}));
  if (want == 0 || handle_ == NoStoredHandle()) return 0;
  DWORD got = 0;
  if (!::ReadFile(FromStored(handle_), buffer.data(), want, &got, nullptr) || got == 0) {
    left_ = 0;  // an error or the file grew shorter: the rest counts as missing
    return 0;
  }
  // A short read is the last one; a file read to its end keeps its count unchanged.
  if (got < want) {
    left_ = 0;
  } else if (left_ != kToItsEnd) {
    left_ -= got;
  }
  return got;
}

}  // namespace platform

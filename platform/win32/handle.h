// Windows handles that are closed when the object goes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"
#include "platform/win32/windows_api.h"

namespace platform::win32 {

// A handle closed with `Close(handle)`; `Invalid()` is the value that holds nothing.
template <class Traits>
class UniqueHandle {
 public:
  using Value = typename Traits::Value;

  explicit UniqueHandle(Value value = Traits::Invalid()) : value_(value) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept
      : value_(std::exchange(other.value_, Traits::Invalid())) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      value_ = std::exchange(other.value_, Traits::Invalid());
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  bool valid() const { return value_ != Traits::Invalid(); }
  Value get() const { return value_; }
  // Gives up the handle without closing it; the caller closes it.
  Value Release() { return std::exchange(value_, Traits::Invalid()); }
  // Closes now; true when nothing was open or the close succeeded.
  bool Reset() {
    if (!valid()) return true;
    return Traits::Close(std::exchange(value_, Traits::Invalid()));
  }

 private:
  Value value_;
};

// Files, opened with CreateFileW.
struct FileHandleTraits {
  using Value = HANDLE;
  static Value Invalid() { return INVALID_HANDLE_VALUE; }
  static bool Close(Value value) { return ::CloseHandle(value) != 0; }
};
using FileHandle = UniqueHandle<FileHandleTraits>;

// Objects whose creation gives a null handle on failure (events, for example).
struct KernelHandleTraits {
  using Value = HANDLE;
  static Value Invalid() { return nullptr; }
  static bool Close(Value value) { return ::CloseHandle(value) != 0; }
};
using KernelHandle = UniqueHandle<KernelHandleTraits>;

// A handle kept as an integer by a class of platform.h (which names no Windows type), and back.
inline std::intptr_t StoredHandle(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }
inline HANDLE FromStored(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
inline std::intptr_t NoStoredHandle() { return StoredHandle(INVALID_HANDLE_VALUE); }

// The file or folder at the path (in the system's form; empty is the working directory) opened
// for its attributes only, following links: for identifying and resolving it.
FileHandle OpenForAttributes(std::wstring native);

// The folder at the path (as for OpenForAttributes) opened for listing its entries and reading
// its attributes, following links.
FileHandle OpenForListing(std::wstring native);

// The file at the path opened for reading: others may read it meanwhile, not write it; a folder
// fails with access denied. Not valid when it cannot be opened (or the path holds a zero).
FileHandle OpenForReading(std::string_view path);

// The identity of an opened folder; empty optional when it cannot be read or is no folder.
std::optional<FolderId> IdentifyOpened(HANDLE handle);

}  // namespace platform::win32

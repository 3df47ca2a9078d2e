// Reading a file piece by piece on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/internal/zero_in_path.h"
#include "platform/platform.h"
#include "platform/posix/file_descriptor.h"
#include "platform/posix/native_path.h"

namespace platform {

std::optional<FileReader> FileReader::Open(std::string_view path) {
  const std::string native = posix::NativePath(path);
  if (internal::HoldsZero(native)) return std::nullopt;
  // Non-blocking, so that opening a named pipe does not wait for a writer; the flag changes
  // nothing for regular files.
  return Adopt(::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
}

std::optional<FileReader> FileReader::Adopt(std::intptr_t handle) {
  posix::FileDescriptor fd(static_cast<int>(handle));
  if (!fd.valid()) return std::nullopt;
  struct stat info {};
  // A folder, pipe, socket or device is no file to read: reading it may never end.
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    return std::nullopt;
  }
  return FileReader(fd.Release(), static_cast<std::uint64_t>(info.st_size));
}

FileReader::~FileReader() { Close(); }

FileReader::FileReader(FileReader&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), left_(std::exchange(other.left_, 0)) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, -1);
    left_ = std::exchange(other.left_, 0);
  }
  return *this;
}

void FileReader::Close() {
  if (handle_ >= 0) ::close(static_cast<int>(std::exchange(handle_, -1)));
}

std::size_t FileReader::Read(std::span<char> buffer) {
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), left_));
  if (want == 0 || handle_ < 0) return 0;
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(handle_), buffer.data(), want);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      left_ = 0;  // an error or the file grew shorter: the rest counts as missing
      return 0;
    }
    // A short read is the last one; a file read to its end keeps its count unchanged.
    if (static_cast<std::size_t>(got) < want) {
      left_ = 0;
    } else if (left_ != kToItsEnd) {
      left_ -= static_cast<std::uint64_t>(got);
    }
    return static_cast<std::size_t>(got);
  }
}

}  // namespace platform

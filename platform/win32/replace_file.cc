// Atomic rewrite of a file (temporary, write-through, MoveFileExW) and lock files (LockFileEx).
#include "platform/replace_file.h"

#include <atomic>
#include <string>

#include "platform/win32/handle.h"
#include "platform/win32/native_path.h"

namespace platform {
namespace {

using win32::FileHandle;
using win32::LastError;
using win32::NativePath;

// A temporary name in the file's folder: the name with a leading dot, the process id and a
// counter; CREATE_NEW refuses a name that is somehow taken, and the next one is tried.
std::wstring TemporaryName(const std::wstring& path, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  const std::size_t slash = path.find_last_of(L"\\/");
  const std::size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
  return path.substr(0, nameStart) + L"." + path.substr(nameStart) + L".new-" +
         std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(counter.fetch_add(1)) +
         L"-" + std::to_wstring(attempt);
}

}  // namespace

ErrorCode ReplaceFileContent(std::u16string_view path, std::string_view content) {
  const std::wstring target = NativePath(path);
  std::wstring temporary;
  FileHandle file;
  for (unsigned attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
    temporary = TemporaryName(target, attempt);
    file = FileHandle(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
    if (!file.valid() && ::GetLastError() != ERROR_FILE_EXISTS) return LastError();
  }
  if (!file.valid()) return LastError();

  DWORD written = 0;
  bool done = ::WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written,
                          nullptr) != 0 &&
              written == content.size() && ::FlushFileBuffers(file.get()) != 0;
  ErrorCode error = done ? 0 : LastError();
  if (!file.Reset() && done) {
    done = false;
    error = LastError();
  }
  if (done && !::MoveFileExW(temporary.c_str(), target.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    done = false;
    error = LastError();
  }
  if (!done) {
    ::DeleteFileW(temporary.c_str());
    return error == 0 ? AccessDeniedCode() : error;
  }
  return 0;
}

struct FileLock::State {
  FileHandle file;  // closing it releases the lock
};

FileLock::FileLock(std::unique_ptr<State> state) : state_(std::move(state)) {}
FileLock::FileLock(FileLock&&) noexcept = default;
FileLock& FileLock::operator=(FileLock&&) noexcept = default;
FileLock::~FileLock() = default;

LockTaken AcquireFileLock(std::u16string_view lockPath) {
  LockTaken taken;
  auto state = std::make_unique<FileLock::State>();
  state->file = FileHandle(::CreateFileW(NativePath(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                         nullptr));
  if (!state->file.valid()) {
    taken.error = LastError();
    return taken;
  }
  // A link in the lock file's place is opened as itself, never followed, and refused.
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(state->file.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    taken.error = ERROR_CANT_ACCESS_FILE;
    return taken;
  }
  OVERLAPPED whole{};
  if (!::LockFileEx(state->file.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    taken.error = LastError();
    return taken;
  }
  taken.lock.emplace(std::move(state));
  return taken;
}

}  // namespace platform

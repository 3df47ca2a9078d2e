// New, uniquely named files: GetTempFileNameW picks a free number and creates the file, empty,
// in the same call, so concurrent writers never share a file; the content then goes through a
// write-through open that other processes may write but not read while it is open.
#include <algorithm>
#include <string>

#include "platform/internal/zero_in_path.h"
#include "platform/platform.h"
#include "platform/win32/handle.h"
#include "platform/win32/native_path.h"

namespace platform {
namespace {

using win32::FileHandle;
using win32::FromNative;
using win32::LastError;
using win32::NativePath;

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    constexpr std::size_t kMaxWrite = 1u << 30;
    const auto want = static_cast<DWORD>(std::min(kMaxWrite, bytes.size()));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), want, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

NewFile WriteUniqueFile(std::u16string_view folder, std::u16string_view prefix,
                        std::string_view content) {
  NewFile result;
  std::wstring native = NativePath(folder);
  // The name is joined to the folder with a backslash, also after a folder that ends in '/'.
  if (!native.empty() && native.back() == L'/') native.pop_back();
  if (native.empty() || native.back() != L'\\') native.push_back(L'\\');
  const std::wstring namePrefix = NativePath(prefix);
  if (internal::HoldsZero(native) || internal::HoldsZero(namePrefix)) {
    result.status = NewFile::Status::kNoName;
    result.error = ERROR_INVALID_NAME;
    return result;
  }

  // GetTempFileNameW writes at most MAX_PATH characters: the platform's own limit.
  std::wstring name(MAX_PATH, L'\0');
  if (::GetTempFileNameW(native.c_str(), namePrefix.c_str(), 0, name.data()) == 0) {
    result.status = NewFile::Status::kNoName;
    result.error = LastError();
    return result;
  }
  name.resize(name.find(L'\0'));
  result.path = FromNative(name);

  FileHandle file(::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH,
                                nullptr));
  if (!file.valid()) {
    result.status = NewFile::Status::kCannotOpen;
    result.error = LastError();
    return result;
  }
  // A file that could not be written in full is not left for the importer: it would lose part
  // of the post while the page said it was posted.
  const bool complete = WriteAll(file.get(), content);
  const ErrorCode writeError = complete ? 0 : LastError();
  if (!file.Reset() || !complete) {
    result.status = NewFile::Status::kCannotOpen;
    result.error = complete ? LastError() : writeError;
    ::DeleteFileW(name.c_str());
    return result;
  }
  result.status = NewFile::Status::kWritten;
  return result;
}

}  // namespace platform

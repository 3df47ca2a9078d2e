// Entries and accounts on Windows. Ownership there is a matter of access-control lists, which
// the admin tools leave alone: no account is looked up by name, no owner is changed, and only
// the read-only attribute limits writing.
#include "platform/accounts.h"

#include "platform/internal/zero_in_path.h"
#include "platform/win32/handle.h"
#include "platform/win32/native_path.h"

namespace platform {
namespace {

using internal::HoldsZero;
using win32::LastError;
using win32::NativePath;

// The attributes of the entry; a path holding a zero names none (the calls would stop there).
DWORD AttributesOf(const std::wstring& native) {
  if (HoldsZero(native)) {
    ::SetLastError(ERROR_INVALID_NAME);
    // StatusOfAttributes reads the code set above through LastError, so this refusal looks like a
    // failed system call.
    return INVALID_FILE_ATTRIBUTES;
  }
  return ::GetFileAttributesW(native.c_str());
}

EntryStatus StatusOfAttributes(DWORD attributes, bool linkItself) {
  EntryStatus status;
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    status.error = LastError();
    return status;
  }
  const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // The link test comes first because a link to a folder carries the directory attribute too.
  status.kind = link && linkItself                                ? EntryStatus::Kind::kLink
                : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0    ? EntryStatus::Kind::kFolder
                                                                  : EntryStatus::Kind::kFile;
  // MayWrite tests bit 0200: 0777 & 0200 is nonzero, 0555 & 0200 is 0.
  status.mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0555 : 0777;
  return status;
}

}  // namespace

std::optional<Account> FindAccount(std::u16string_view) { return std::nullopt; }

Account CurrentAccount() { return {}; }

bool MayChangeOwners() { return false; }

EntryStatus ExamineEntry(std::u16string_view path) {
  return StatusOfAttributes(AttributesOf(NativePath(path)), true);
}

EntryStatus ExamineTarget(std::u16string_view path) {
  const std::optional<std::u16string> target = ResolvePath(path);
  if (!target) {
    EntryStatus missing;
    // Read at once, before another system call can replace it.
    missing.error = LastError();
    return missing;
  }
  // The path is already resolved, so a reparse point still found here counts as a folder or file.
  return StatusOfAttributes(AttributesOf(NativePath(*target)), false);
}

bool MayWrite(const EntryStatus& entry, const Account&) { return (entry.mode & 0200) != 0; }

bool MayRead(const EntryStatus&, const Account&) { return true; }

ErrorCode SetOwner(std::u16string_view, const Account&) { return ERROR_NOT_SUPPORTED; }

// Reports success without changing anything, whereas SetOwner reports an error.
ErrorCode SetPermissions(std::u16string_view, std::uint32_t) { return 0; }

ErrorCode WriteNewFile(std::u16string_view path, std::string_view content, std::uint32_t) {
  const std::wstring native = NativePath(path);
  if (HoldsZero(native)) return ERROR_INVALID_NAME;
  // CREATE_NEW fails when the name exists, so the deletion below can only hit a file made here.
  // Share mode 0 keeps others from opening it meanwhile.
  win32::FileHandle file(::CreateFileW(native.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
  if (!file.valid()) return LastError();
  DWORD written = 0;
  // The length is cut to 32 bits, and comparing the count with the full size catches that:
  // 4294967301 bytes would ask for 5, and 5 differs from the size.
  bool done = ::WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written,
                          nullptr) != 0 &&
              written == content.size();
  ErrorCode error = done ? 0 : LastError();
  // A failed close counts as a failed write. Closing also has to precede the deletion, which the
  // open unshared handle would block.
  if (!file.Reset() && done) {
    done = false;
    error = LastError();
  }
  if (!done) ::DeleteFileW(native.c_str());
  // A short write may leave no error code, so access denied stands in and a failure never returns
  // 0.
  return done ? 0 : (error == 0 ? AccessDeniedCode() : error);
}

std::optional<std::u16string> HostName() {
  wchar_t name[256] = {};
  DWORD length = 256;
  // On input the length is the buffer's capacity, on success the characters without the final
  // null.
  if (!::GetComputerNameExW(ComputerNameDnsHostname, name, &length) || length == 0)
    return std::nullopt;
  return win32::FromNative(std::wstring_view(name, length));
}

}  // namespace platform

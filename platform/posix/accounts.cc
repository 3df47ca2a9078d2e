// Owners, accounts and permission bits on POSIX systems (stat, chown, the password database).
#include "platform/accounts.h"

#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/internal/zero_in_path.h"
#include "platform/posix/file_descriptor.h"
#include "platform/posix/native_path.h"
#include "platform/unicode.h"

namespace platform {
namespace {

using internal::HoldsZero;
using posix::LastError;
using posix::NativePath;

// A path holding a zero names no entry (the system calls would stop at the zero).
EntryStatus Unnamed() {
  EntryStatus status;
  status.error = EINVAL;
  return status;
}

// Turns the outcome of lstat or stat into a status. It must run straight after that call, since on
// failure the error is read only here; kind, owner and mode then keep their defaults.
EntryStatus StatusOf(int result, const struct stat& info) {
  EntryStatus status;
  if (result != 0) {
    status.error = LastError();
    return status;
  }
  status.kind = S_ISLNK(info.st_mode)   ? EntryStatus::Kind::kLink
                : S_ISREG(info.st_mode) ? EntryStatus::Kind::kFile
                : S_ISDIR(info.st_mode) ? EntryStatus::Kind::kFolder
                                        : EntryStatus::Kind::kOther;
  status.owner = info.st_uid;
  status.group = info.st_gid;
  // Drops the file type bits and keeps the permission, set-ID and sticky bits: 0100644 becomes
  // 0644.
  status.mode = info.st_mode & 07777;
  return status;
}

// The permission bits that apply to the account: the owner's, else the group's, else the
// others', each as a number 0 to 7.
std::uint32_t BitsFor(const EntryStatus& entry, const Account& account) {
  // The first class that matches decides alone, even when a later one would grant more. With mode
  // 0640 the owner gets 6, a group member 4 and others 0; with 0077 the owner gets 0.
  if (account.user == entry.owner) return (entry.mode >> 6) & 7;
  const bool inGroup = account.group == entry.group ||
                       std::find(account.groups.begin(), account.groups.end(), entry.group) !=
                           account.groups.end();
  if (inGroup) return (entry.mode >> 3) & 7;
  return entry.mode & 7;
}

// The entry examined by `call` (lstat or stat).
EntryStatus Examine(std::u16string_view path, int (*call)(const char*, struct stat*)) {
  const std::string native = NativePath(path);
  if (HoldsZero(native)) return Unnamed();
  struct stat info {};
  const int result = call(native.c_str(), &info);
  return StatusOf(result, info);
}

}  // namespace

std::optional<Account> FindAccount(std::u16string_view name) {
  const std::string login = Utf16ToUtf8(name);
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no limit, hence the fallback size. It is only a first
  // guess: the loop doubles the buffer while the call answers ERANGE.
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  struct passwd entry {};
  struct passwd* found = nullptr;
  while (::getpwnam_r(login.c_str(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
    buffer.resize(buffer.size() * 2);
  // An unknown name and a failed lookup both end here, as either leaves the pointer null.
  if (found == nullptr) return std::nullopt;

  Account account{found->pw_uid, found->pw_gid, {}};
  int count = 16;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  // A negative result means the array was too small. With 20 groups, glibc sets count to 20, the
  // array grows to 36 and the second call succeeds. The extra 16 makes it grow even where count is
  // left unchanged.
  while (::getgrouplist(login.c_str(), found->pw_gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<std::size_t>(count) + 16);
    count = static_cast<int>(groups.size());
  }
  // After success count holds the number of groups filled in, so the spare elements are left out.
  account.groups.assign(groups.begin(), groups.begin() + count);
  return account;
}

Account CurrentAccount() {
  Account account{::geteuid(), ::getegid(), {}};
  // A size of zero asks only for the number of supplementary groups. The effective group may be
  // missing from that list, which is why BitsFor also compares account.group.
  const int count = ::getgroups(0, nullptr);
  if (count > 0) {
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    if (got > 0) account.groups.assign(groups.begin(), groups.begin() + got);
  }
  return account;
}

bool MayChangeOwners() { return ::geteuid() == 0; }

EntryStatus ExamineEntry(std::u16string_view path) { return Examine(path, ::lstat); }

EntryStatus ExamineTarget(std::u16string_view path) { return Examine(path, ::stat); }

bool MayWrite(const EntryStatus& entry, const Account& account) {
  // Changing a folder's entries takes write and search permission together (2 + 1); a file needs
  // write alone. Bits of 5 therefore fail for a folder, since 5 & 3 is 1. User 0 passes whatever
  // the bits.
  const std::uint32_t needed = entry.kind == EntryStatus::Kind::kFolder ? 3 : 2;
  return account.user == 0 || (BitsFor(entry, account) & needed) == needed;
}

bool MayRead(const EntryStatus& entry, const Account& account) {
  // Listing a folder and reaching its entries takes read and search (4 + 1).
  const std::uint32_t needed = entry.kind == EntryStatus::Kind::kFolder ? 5 : 4;
  return account.user == 0 || (BitsFor(entry, account) & needed) == needed;
}

ErrorCode SetOwner(std::u16string_view path, const Account& account) {
  const std::string native = NativePath(path);
  if (HoldsZero(native)) return EINVAL;
  // lchown changes a link itself, not the entry it leads to.
  return ::lchown(native.c_str(), account.user, account.group) == 0 ? 0 : LastError();
}

ErrorCode SetPermissions(std::u16string_view path, std::uint32_t mode) {
  const std::string native = NativePath(path);
  if (HoldsZero(native)) return EINVAL;
  // Unlike the owner change above, chmod follows a link and sets the mode of its target.
  return ::chmod(native.c_str(), static_cast<mode_t>(mode)) == 0 ? 0 : LastError();
}

ErrorCode WriteNewFile(std::u16string_view path, std::string_view content, std::uint32_t mode) {
  const std::string native = NativePath(path);
  if (HoldsZero(native)) return EINVAL;
  // O_EXCL makes the call fail when the name exists, even as a link, so the unlink further down is
  // reached only for a file created here.
  posix::FileDescriptor fd(::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                  static_cast<mode_t>(mode)));
  if (!fd.valid()) return LastError();
  // The mode given to open is cut by the umask (0664 under 022 becomes 0644), so fchmod sets it in
  // full. The chain stops at the first failure, which keeps that step's error for the next line.
  bool done = ::fchmod(fd.get(), static_cast<mode_t>(mode)) == 0 &&
              posix::WriteAll(fd.get(), content) && ::fsync(fd.get()) == 0;
  ErrorCode error = done ? 0 : LastError();
  // Closing can report a late write error. It counts only if all went well before, so an earlier
  // error is not overwritten.
  if (fd.Close() != 0 && done) {
    done = false;
    error = LastError();
  }
  if (!done) ::unlink(native.c_str());
  // Zero means success to the caller, so a failure that left no error number is reported as access
  // denied.
  return done ? 0 : (error == 0 ? AccessDeniedCode() : error);
}

std::optional<std::u16string> HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // The last byte is held back and stays zero, because a truncated host name may come without its
  // terminator.
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return std::nullopt;
  return Utf8ToUtf16(name);
}

}  // namespace platform

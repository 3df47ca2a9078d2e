// What the admin tools need to know about entries and accounts: who owns an entry, whether an
// account may write it, the machine's host name. The programs themselves never use these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform {

// An account of the system: its user id, its main group and every group it is in.
struct Account {
  std::uint32_t user = 0;
  std::uint32_t group = 0;
  std::vector<std::uint32_t> groups;
};

// The account of that login name (POSIX: the password database); empty optional when there is
// none or the platform does not look accounts up by name (Windows).
std::optional<Account> FindAccount(std::u16string_view name);

// The account the process runs as (POSIX: effective user, group and supplementary groups).
Account CurrentAccount();

// True when the process may give entries to other accounts (POSIX: effective user 0). Always
// false on Windows, where the tools leave ownership alone.
bool MayChangeOwners();

// What an entry is, who owns it and its permission bits.
struct EntryStatus {
  enum class Kind { kMissing, kFile, kFolder, kLink, kOther };
  Kind kind = Kind::kMissing;
  ErrorCode error = 0;  // why it could not be examined (kMissing)
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint32_t mode = 0;  // the permission bits (07777 on POSIX; 0777, or 0555 when read-only, on Windows)
};

// The entry itself: a link is reported as a link (POSIX lstat; a Windows reparse point).
EntryStatus ExamineEntry(std::u16string_view path);
// What the path leads to, every link followed (POSIX stat).
EntryStatus ExamineTarget(std::u16string_view path);

// Whether the account may write, or read, the entry by its owner, group and permission bits
// (POSIX rules: user 0 may do both; the owner's bits, else the group's, else the others'; a
// folder needs its search bit as well, to make or list entries in it). On Windows only the
// read-only attribute counts.
bool MayWrite(const EntryStatus& entry, const Account& account);
bool MayRead(const EntryStatus& entry, const Account& account);

// Gives the entry to the account (user and main group), without following a link. 0 when done,
// else the platform's error code (Windows: ERROR_NOT_SUPPORTED).
ErrorCode SetOwner(std::u16string_view path, const Account& account);
// Sets the permission bits. 0 when done, else the platform's error code (always 0 on Windows,
// where there are none).
ErrorCode SetPermissions(std::u16string_view path, std::uint32_t mode);

// Makes a new file with the content and the permission bits (not narrowed by the umask; no
// bits on Windows). Never replaces anything: when any entry, a link included, has the name,
// nothing is written and the platform's "exists" code is returned. 0 when done.
ErrorCode WriteNewFile(std::u16string_view path, std::string_view content, std::uint32_t mode);

// The machine's host name; empty optional when the platform cannot tell.
std::optional<std::u16string> HostName();

}  // namespace platform

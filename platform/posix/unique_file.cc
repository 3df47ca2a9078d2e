// New, uniquely named files that appear complete or not at all.
//
// The content goes into a temporary file of the same folder whose name does not begin with the
// prefix, is synced, and is then linked to the first free name; link(2) fails with EEXIST
// rather than replace a name that is taken, so concurrent writers (also on other machines
// sharing the folder) never share a file, and an importer that looks only at prefixed names
// never sees a partial or empty file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/posix/file_descriptor.h"
#include "platform/posix/native_path.h"
#include "platform/unicode.h"

namespace platform {
namespace {

using posix::FileDescriptor;
using posix::LastError;
using posix::NativePath;

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The number in upper-case hexadecimal without leading zeros.
std::string Hex(std::uint32_t number) {
  std::string digits;
  do {
    digits.insert(digits.begin(), kHexDigits[number & 0xF]);
    number >>= 4;
  } while (number != 0);
  return digits;
}

// Where the name search starts: the low 16 bits of a millisecond clock, never 0.
std::uint16_t StartNumber() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  const auto number = static_cast<std::uint16_t>(ms & 0xFFFF);
  return number == 0 ? 1 : number;
}

void SyncFolder(const std::string& folder) {
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
}

// A name for the partial file that no other writer of this machine or another uses.
std::string PartialName(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  char host[64] = {};
  ::gethostname(host, sizeof host - 1);
  return folder + ".BNC-partial-" + host + "-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter.fetch_add(1));
}

}  // namespace

NewFile WriteUniqueFile(std::u16string_view folder, std::u16string_view prefix,
                        std::string_view content) {
  NewFile result;
  std::string native = NativePath(folder);
  if (native.empty() || native.back() != '/') native.push_back('/');
  const std::string namePrefix = NativePath(prefix);

  const std::string partial = PartialName(native);
  FileDescriptor fd(::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd.valid()) {
    result.status = NewFile::Status::kNoName;
    result.error = LastError();
    return result;
  }
  // A file that could not be written in full is never published: it would lose part of the
  // post while the page said it was posted.
  const bool complete = posix::WriteAll(fd.get(), content) && ::fsync(fd.get()) == 0;
  if (fd.Close() != 0 || !complete) {
    ::unlink(partial.c_str());
    result.status = NewFile::Status::kCannotOpen;
    result.error = LastError();
    return result;
  }

  std::uint16_t number = StartNumber();
  for (std::uint32_t tries = 0; tries < 0xFFFF; ++tries) {
    const std::string name = native + namePrefix + Hex(number) + ".tmp";
    if (::link(partial.c_str(), name.c_str()) == 0) {
      ::unlink(partial.c_str());
      SyncFolder(native);
      result.status = NewFile::Status::kWritten;
      result.path = Utf8ToUtf16(name);
      return result;
    }
    if (errno != EEXIST) break;
    number = number == 0xFFFF ? 1 : static_cast<std::uint16_t>(number + 1);
  }
  result.status = NewFile::Status::kNoName;
  result.error = LastError();
  ::unlink(partial.c_str());
  return result;
}

}  // namespace platform

// Modification times from GetFileAttributesExW.
#include "platform/file_time.h"

#include "platform/internal/zero_in_path.h"
#include "platform/win32/native_path.h"

namespace platform {

// Gives the last write time in nanoseconds since 1970; empty when the attributes cannot be read.
std::optional<std::int64_t> ModificationTime(std::u16string_view path) {
  const std::wstring native = win32::NativePath(path);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (internal::HoldsZero(native) ||
      !::GetFileAttributesExW(native.c_str(), GetFileExInfoStandard, &data))
    return std::nullopt;
  // 100 ns units since 1601-01-01; 11644473600 seconds lie between that and 1970-01-01.
  const auto ticks = (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                     static_cast<std::int64_t>(data.ftLastWriteTime.dwLowDateTime);
  constexpr std::int64_t kTicksTo1970 = 116444736000000000;
  // Negative for times before 1970. A file written one second after it has ticks
  // 116444736010000000: 10000000 remain, times 100 gives 1000000000 ns.
  return (ticks - kTicksTo1970) * 100;
}

}  // namespace platform

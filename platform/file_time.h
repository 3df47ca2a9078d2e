// When a file was last written.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The time of the entry's last modification in nanoseconds since 1970-01-01 00:00:00 UTC (the
// platform's resolution: nanoseconds on POSIX, 100 ns on Windows); empty optional when the
// entry cannot be examined.
std::optional<std::int64_t> ModificationTime(std::u16string_view path);

}  // namespace platform

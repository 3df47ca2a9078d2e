// The most one request may bring: the bytes of its input and the number of its fields. A
// request above either limit is read no further and holds no fields, so no request costs more
// memory, time or disk than these allow.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "toolkit/settings.h"

namespace toolkit {

struct RequestLimits {
  // The bytes of the input: the POST body as read (whatever CONTENT_LENGTH says), or the query
  // string. 1 MiB, as common web servers' own default.
  std::size_t maxBytes = 1024 * 1024;
  // Fields of the input, empty ones included.
  std::size_t maxFields = 10000;
};

struct RequestLimitsRead {
  std::optional<RequestLimits> limits;  // empty on a settings error
  std::string error;                    // the key at fault
};

// The limits a settings file sets with "MaxRequestBytes" and "MaxFields" (numbers as every
// setting's), each key's default where the file does not set it.
RequestLimitsRead ReadRequestLimits(const Settings& file);

inline constexpr std::string_view kMaxRequestBytesKey = "MaxRequestBytes";
inline constexpr std::string_view kMaxFieldsKey = "MaxFields";

}  // namespace toolkit

#include "toolkit/request_limits.h"

namespace toolkit {

RequestLimitsRead ReadRequestLimits(const Settings& file) {
  RequestLimits limits;
  for (const auto& [key, target] :
       {std::pair{kMaxRequestBytesKey, &limits.maxBytes}, {kMaxFieldsKey, &limits.maxFields}}) {
    const auto found = file.values.find(key);
    if (found == file.values.end()) continue;
    const std::optional<std::uint32_t> number = ParseSettingNumber(found->second);
    if (!number) return {std::nullopt, std::string(key)};
    *target = *number;
  }
  return {limits, {}};
}

}  // namespace toolkit

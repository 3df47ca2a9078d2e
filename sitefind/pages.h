// The pages and page texts of sitefind other than the hit lines, in its 8-bit frame.
#pragma once

#include "toolkit/output.h"

#include <string_view>

namespace sitefind {

// The settings-error page: names the key (or "settings file"), never a value.
void WriteSettingsErrorPage(std::string_view error);

// The refusal page for a server that the site's allow-list does not hold, with SERVER_NAME as
// the process now holds it ("(null)" when it is not set).
void WriteNotCertifiedPage();

// The page for any method but GET.
void WriteUnknownRequestPage();

// Every environment entry of the process, one per line, secrets masked and escaped for the page.
void WriteEnvironmentDump(toolkit::GatheredOutput& out);

}  // namespace sitefind

// The request echoed as script variables for the page's own scripts.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/output.h"
#include "toolkit/request.h"

namespace toolkit {

// Writes, as text, one line per field that the script language can assign to: name part, a
// double-quoted ScriptEscape'd value, LF; a field without '=' gives only the quoted text. Then,
// when REMOTE_USER is set, the line REMOTE_USER="name"; with the site user name. The lines
// leave in chunks, so the script never needs more memory than a chunk beside the request.
void WriteRequestAsScript(const CgiRequest& request, std::u16string_view siteDirectory,
                          GatheredOutput& out);

// True when the field's name part may be assigned by a request: ASCII letters, digits, '_'
// and '$', not empty, not beginning with a digit, not a reserved word and not `location`.
bool IsAssignableScriptName(std::u16string_view name);

}  // namespace toolkit

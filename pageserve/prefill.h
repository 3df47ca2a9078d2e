// The prefill script: fills input fields of the served page from numbered request fields.
#pragma once

#include "toolkit/output.h"
#include "toolkit/request.h"

namespace pageserve {

// For the pairs "$$INPUTFIELDNAME<n>=" / "$$INPUTFIELDVALUE<n>=", n = 1, 2, ... without gaps,
// writes one call of the page's setvalue(name, value) per pair inside a script element. Nothing
// is written when the value for 1 is absent; the name for 1 may be absent (an empty name).
void WritePrefillScript(const toolkit::CgiRequest& request, toolkit::GatheredOutput& out);

}  // namespace pageserve

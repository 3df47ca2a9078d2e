/*
 * Prepares environment entries for an HTML trace and prints them; masking runs before escaping, so
 * it sees the entry's own characters and not entities.
 */
#include "toolkit/trace.h"

#include "platform/platform.h"
#include "toolkit/escape.h"
#include "toolkit/output.h"
#include "toolkit/secrets.h"

namespace toolkit {

std::u16string TraceEntry(std::u16string_view entry) {
  return HtmlAttributeEscape(MaskSecrets(entry));
}

std::string TraceEntry(std::string_view entry) { return HtmlAttributeEscape(MaskSecrets(entry)); }

void WriteEnvironmentTrace() {
  for (const std::u16string& entry : platform::ProcessEnvironment().EntriesWide()) {
    PrintUtf8(u"%s<br>\n", TraceEntry(entry));
  }
}

}  // namespace toolkit

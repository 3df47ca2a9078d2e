// What the programs' traces show of the process: every entry escaped for the page, every secret
// masked.
#pragma once

#include <string>
#include <string_view>

namespace toolkit {

// An environment entry ("NAME=value") as a trace shows it: its secrets masked (MaskSecrets),
// then '&', '<', '>', '"' and '\'' written as entities (HtmlAttributeEscape), so that no value can
// add markup or script to the page. A name of letters, digits and '_' reads as it stands.
std::u16string TraceEntry(std::u16string_view entry);
std::string TraceEntry(std::string_view entry);

// Every environment entry of the process, in the order the process holds them, each as
// "%s<br>\n" (the trace of formpost and pageserve).
void WriteEnvironmentTrace();

}  // namespace toolkit

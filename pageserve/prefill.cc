#include "pageserve/prefill.h"

#include <optional>
#include <string>

#include "platform/unicode.h"
#include "toolkit/escape.h"
#include "toolkit/output.h"

namespace pageserve {
namespace {

std::u16string NumberedField(std::u16string_view stem, int n) {
  return std::u16string(stem) + platform::Widen(std::to_string(n)) + u"=";
}

std::optional<std::u16string> InputFieldName(const toolkit::CgiRequest& request, int n) {
  return request.FindField(NumberedField(u"$$INPUTFIELDNAME", n));
}

std::optional<std::u16string> InputFieldValue(const toolkit::CgiRequest& request, int n) {
  return request.FindField(NumberedField(u"$$INPUTFIELDVALUE", n));
}

}  // namespace

void WritePrefillScript(const toolkit::CgiRequest& request) {
  int n = 1;
  std::u16string name = InputFieldName(request, n).value_or(u"");
  std::optional<std::u16string> value = InputFieldValue(request, n);
  if (!value) return;

  toolkit::PrintUtf8(u"<script Language=\"JavaScript\">\n");
  while (true) {
    ++n;
    toolkit::PrintUtf8(u"  setvalue(\"%s\",\"%s\");\n", toolkit::ScriptEscape(name),
                       toolkit::ScriptEscape(*value));
    std::optional<std::u16string> nextName = InputFieldName(request, n);
    if (!nextName) break;
    value = InputFieldValue(request, n);
    if (!value) break;
    name = std::move(*nextName);
  }
  toolkit::PrintUtf8(u"</script>\n");
}

}  // namespace pageserve

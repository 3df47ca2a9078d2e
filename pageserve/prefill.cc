#include "pageserve/prefill.h"

#include <optional>
#include <string>
#include <unordered_map>

#include "platform/unicode.h"
#include "toolkit/chunked_text.h"

namespace pageserve {
namespace {

constexpr std::u16string_view kNameStem = u"$$INPUTFIELDNAME";
constexpr std::u16string_view kValueStem = u"$$INPUTFIELDVALUE";

// The first field of each number for one stem: "$$INPUTFIELDNAME12=x" is known under "12" as
// "x". Looking a number up is then what searching the fields for "<stem><n>=" would give, in
// one pass over the fields instead of one per number.
class NumberedFields {
 public:
  NumberedFields(const toolkit::CgiRequest& request, std::u16string_view stem) {
    for (const std::u16string& field : request.fields()) {
      if (!field.starts_with(stem)) continue;
      const std::size_t equals = field.find(u'=', stem.size());
      if (equals == std::u16string::npos) continue;
      // Only the first field of a number counts, as in a search from the front.
      byNumber_.try_emplace(field.substr(stem.size(), equals - stem.size()),
                            std::u16string_view(field).substr(equals + 1));
    }
  }

  std::optional<std::u16string> Find(int n) const {
    const auto found = byNumber_.find(platform::Widen(std::to_string(n)));
    if (found == byNumber_.end()) return std::nullopt;
    return std::u16string(found->second);
  }

 private:
  std::unordered_map<std::u16string, std::u16string_view> byNumber_;
};

}  // namespace

void WritePrefillScript(const toolkit::CgiRequest& request, toolkit::GatheredOutput& out) {
  const NumberedFields names(request, kNameStem);
  const NumberedFields values(request, kValueStem);
  int n = 1;
  std::u16string name = names.Find(n).value_or(u"");
  std::optional<std::u16string> value = values.Find(n);
  if (!value) return;

  // The calls leave in chunks: an escaped value may be several times the request's size.
  toolkit::ChunkedText script(out);
  script.Append(u"<script Language=\"JavaScript\">\n");
  while (true) {
    ++n;
    script.Append(u"  setvalue(\"");
    script.AppendScriptEscaped(name);
    script.Append(u"\",\"");
    script.AppendScriptEscaped(*value);
    script.Append(u"\");\n");
    std::optional<std::u16string> nextName = names.Find(n);
    if (!nextName) break;
    value = values.Find(n);
    if (!value) break;
    name = std::move(*nextName);
  }
  script.Append(u"</script>\n");
  script.Flush();
}

}  // namespace pageserve

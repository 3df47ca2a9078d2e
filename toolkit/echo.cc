#include "toolkit/echo.h"

#include <algorithm>
#include <iterator>

#include "platform/platform.h"
#include "toolkit/chunked_text.h"
#include "toolkit/escape.h"
#include "toolkit/site.h"
#include "toolkit/text.h"

namespace toolkit {
namespace {

// Words the script language reserves, and names whose assignment a request must not make
// (`location` navigates the page). Sorted, for binary search.
constexpr std::u16string_view kUnassignableNames[] = {
    u"Infinity",  u"NaN",      u"arguments", u"await",      u"break",     u"case",    u"catch",
    u"class",     u"const",    u"continue",  u"debugger",   u"default",   u"delete",  u"do",
    u"else",      u"enum",     u"eval",      u"export",     u"extends",   u"false",   u"finally",
    u"for",       u"function", u"if",        u"implements", u"import",    u"in",      u"instanceof",
    u"interface", u"let",      u"location",  u"new",        u"null",      u"package", u"private",
    u"protected", u"public",   u"return",    u"static",     u"super",     u"switch",  u"this",
    u"throw",     u"true",     u"try",       u"typeof",     u"undefined", u"var",     u"void",
    u"while",     u"with",     u"yield",
};
static_assert(std::is_sorted(std::begin(kUnassignableNames), std::end(kUnassignableNames)));

bool IsNameCharacter(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
         c == u'_' || c == u'$';
}

// The site user name as a double-quoted script string holds it. Kept as is: a line feed is
// written "\\r" (backslash, r) and a carriage return is left out.
std::u16string QuoteUserName(std::u16string name) {
  name = ReplaceAll(name, u'\\', u"\\\\");
  name = ReplaceAll(name, u'"', u"\\\"");
  name = ReplaceAll(name, u'\t', u"\\t");
  name = ReplaceAll(name, u'\n', u"\\r");
  name = ReplaceAll(name, u'\r', u"");
  return name;
}

}  // namespace

bool IsAssignableScriptName(std::u16string_view name) {
  if (name.empty() || (name.front() >= u'0' && name.front() <= u'9')) return false;
  if (!std::all_of(name.begin(), name.end(), IsNameCharacter)) return false;
  return !std::binary_search(std::begin(kUnassignableNames), std::end(kUnassignableNames), name);
}

void WriteRequestAsScript(const CgiRequest& request, std::u16string_view siteDirectory,
                          GatheredOutput& out) {
  ChunkedText script(out);
  for (const std::u16string& field : request.fields()) {
    const std::size_t equals = field.find(u'=');
    std::u16string_view namePart;
    std::u16string_view value = field;
    if (equals != std::u16string::npos) {
      if (!IsAssignableScriptName(std::u16string_view(field).substr(0, equals))) continue;
      namePart = std::u16string_view(field).substr(0, equals + 1);
      value = std::u16string_view(field).substr(equals + 1);
    }
    script.Append(namePart);
    script.Append(u"\"");
    script.AppendScriptEscaped(value);
    script.Append(u"\"\n");
  }
  if (const auto login = platform::ProcessEnvironment().GetWide("REMOTE_USER")) {
    // The site's user list is read next: what is written so far leaves before that wait.
    script.Flush();
    out.Flush();
    std::u16string name;
    if (auto siteUser = IsValidUser(*login, siteDirectory)) {
      name = std::move(*siteUser);
    } else {
      name = *login;
      UpperCase(name);
    }
    script.Append(u"REMOTE_USER=\"");
    script.Append(QuoteUserName(std::move(name)));
    script.Append(u"\";\n");
  }
  script.Flush();
}

}  // namespace toolkit

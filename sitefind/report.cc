#include "sitefind/report.h"

#include <algorithm>

#include "sitefind/text_finder.h"
#include "toolkit/escape.h"
#include "toolkit/format.h"
#include "toolkit/output.h"
#include "toolkit/text.h"

namespace sitefind {
namespace {

const TextFinder& DiagramMarker() {
  static const TextFinder finder("CONTENT_IS_A_BRENNICOR_DIAGRAM");
  return finder;
}
const TextFinder& DescriptionTag() {
  static const TextFinder finder("<META NAME=\"DESCRIPTION\" CONTENT=\"");
  return finder;
}
const TextFinder& TitleOpen() {
  static const TextFinder finder("<TITLE>");
  return finder;
}
const TextFinder& TitleClose() {
  static const TextFinder finder("</TITLE>");
  return finder;
}

// The title as written, when the page has a usable one: both tags present, the opening tag
// not at the very start of the file, and at least two characters between the tags.
std::optional<std::string_view> UsableTitle(std::string_view foldedText, std::string_view asRead) {
  const std::size_t open = TitleOpen().Find(foldedText);
  const std::size_t close = TitleClose().Find(foldedText);
  if (open == TextFinder::npos || close == TextFinder::npos || open == 0) return std::nullopt;
  const std::size_t titleStart = open + TitleOpen().needle().size();
  if (close <= titleStart + 1) return std::nullopt;
  return asRead.substr(titleStart, close - titleStart);
}

// The entry name: what follows the last '/' and then the last '\' of the path.
std::string_view FileName(std::string_view path) {
  for (char separator : {'/', '\\'}) {
    const std::size_t at = path.rfind(separator);
    if (at != std::string_view::npos) path.remove_prefix(at + 1);
  }
  return path;
}

}  // namespace

bool IsDiagramPage(std::string_view foldedText) { return DiagramMarker().IsIn(foldedText); }

std::optional<std::string_view> ExtractDescription(std::string_view foldedText) {
  const std::size_t tag = DescriptionTag().Find(foldedText);
  if (tag == TextFinder::npos) return std::nullopt;
  const std::size_t valueStart = tag + DescriptionTag().needle().size();
  const std::size_t quote = foldedText.find('"', valueStart);
  if (quote == std::string_view::npos) return std::nullopt;
  return foldedText.substr(valueStart, quote - valueStart);
}

std::string BuildLinkText(std::string_view foldedText, std::string_view asRead,
                          std::string_view path) {
  std::string linkText(UsableTitle(foldedText, asRead).value_or(FileName(path)));
  linkText += "</A>";
  if (const auto description = ExtractDescription(foldedText)) {
    linkText += "<BR>";
    linkText += *description;
  }
  return linkText;
}

std::string LinkAddress(const SearchContext& context, std::string_view path) {
  const std::size_t cut =
      std::min(path.size(), static_cast<std::size_t>(std::max(context.rootPrefixLength, 0)));
  std::string address = context.urlBase;
  address += path.substr(cut);
  return toolkit::ReplaceAll(address, '\\', "/");
}

std::string FormatHitLine(const SearchContext& context, std::string_view path, const Hit& hit) {
  const std::string& target = hit.isDiagram ? context.diagramTarget : context.nonDiagramTarget;
  return toolkit::Format("<LI><A HREF=\"%s\" TARGET=\"%s\">%s\n",
                         toolkit::HtmlAttributeEscape(LinkAddress(context, path)),
                         toolkit::HtmlAttributeEscape(target), hit.linkText);
}

void WriteHitLine(SearchContext& context, std::string_view path, const Hit& hit) {
  toolkit::WriteText(FormatHitLine(context, path, hit));
  ++context.hitCount;
}

}  // namespace sitefind

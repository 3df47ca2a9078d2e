#include "sitefind/report.h"

#include <algorithm>

#include "toolkit/escape.h"
#include "toolkit/format.h"
#include "toolkit/output.h"
#include "toolkit/text.h"

namespace sitefind {
namespace {

// The entry name: what follows the last '/' and then the last '\' of the path.
std::string_view FileName(std::string_view path) {
  for (char separator : {'/', '\\'}) {
    const std::size_t at = path.rfind(separator);
    if (at != std::string_view::npos) path.remove_prefix(at + 1);
  }
  return path;
}

}  // namespace

std::string LinkText(const PageFacts& facts, std::string_view path) {
  std::string linkText = facts.title ? *facts.title : std::string(FileName(path));
  linkText += "</A>";
  if (facts.description) {
    linkText += "<BR>";
    linkText += *facts.description;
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

std::string FormatHitLine(const SearchContext& context, std::string_view path,
                          const PageFacts& facts) {
  const std::string& target = facts.isDiagram ? context.diagramTarget : context.nonDiagramTarget;
  return toolkit::Format("<LI><A HREF=\"%s\" TARGET=\"%s\">%s\n",
                         toolkit::HtmlAttributeEscape(LinkAddress(context, path)),
                         toolkit::HtmlAttributeEscape(target), LinkText(facts, path));
}

void HitReport::Add(std::string_view path, const PageFacts& facts) {
  lines_ += FormatHitLine(context_, path, facts);
  ++hitCount_;
}

void HitReport::Write() {
  if (lines_.empty()) return;
  toolkit::WriteText(lines_);
  lines_.clear();
}

}  // namespace sitefind

#include "sitefind/report.h"

#include <algorithm>

#include "toolkit/escape.h"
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

// The path as the link shows it: without the search root's leading characters.
std::string_view PathBelowRoot(const SearchContext& context, std::string_view path) {
  const std::size_t cut =
      std::min(path.size(), static_cast<std::size_t>(std::max(context.rootPrefixLength, 0)));
  return path.substr(cut);
}

// Appends the part of a link address with every backslash turned into '/', escaped for the
// attribute. Most parts need neither, and are copied as they stand.
void AppendAddressPart(std::string& out, std::string_view part) {
  if (part.find_first_of("\\&<>\"'") == std::string_view::npos) {
    out += part;
  } else {
    out += toolkit::HtmlAttributeEscape(toolkit::ReplaceAll(part, '\\', "/"));
  }
}

void AppendLinkText(std::string& out, const PageFacts& facts, std::string_view path) {
  out += facts.title ? std::string_view(*facts.title) : FileName(path);
  out += "</A>";
  if (facts.description) {
    out += "<BR>";
    out += *facts.description;
  }
}

}  // namespace

std::string LinkText(const PageFacts& facts, std::string_view path) {
  std::string linkText;
  AppendLinkText(linkText, facts, path);
  return linkText;
}

std::string LinkAddress(const SearchContext& context, std::string_view path) {
  return toolkit::ReplaceAll(context.urlBase + std::string(PathBelowRoot(context, path)), '\\',
                             "/");
}

std::string FormatHitLine(const SearchContext& context, std::string_view path,
                          const PageFacts& facts) {
  std::string line;
  HitLineWriter(context).Append(line, path, facts);
  return line;
}

HitLineWriter::HitLineWriter(const SearchContext& context)
    : context_(context),
      diagramTarget_(toolkit::HtmlAttributeEscape(context.diagramTarget)),
      otherTarget_(toolkit::HtmlAttributeEscape(context.nonDiagramTarget)) {
  AppendAddressPart(addressStart_, context.urlBase);
}

void HitLineWriter::Append(std::string& out, std::string_view path, const PageFacts& facts) const {
  out += "<LI><A HREF=\"";
  out += addressStart_;
  AppendAddressPart(out, PathBelowRoot(context_, path));
  out += "\" TARGET=\"";
  out += facts.isDiagram ? diagramTarget_ : otherTarget_;
  out += "\">";
  AppendLinkText(out, facts, path);
  out += '\n';
}

void HitReport::Add(std::string_view path, const PageFacts& facts) {
  lineWriter_.Append(lines_, path, facts);
  ++hitCount_;
}

void HitReport::AddLines(std::string_view lines, std::int32_t count) {
  lines_ += lines;
  hitCount_ += count;
}

void HitReport::Write() {
  if (lines_.empty()) return;
  toolkit::WriteText(lines_);
  lines_.clear();
}

}  // namespace sitefind

// The hit report: the frame a hit opens in, its link text from the page's title and
// description, its address below the search root, and the list line that shows it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sitefind/search_context.h"

namespace sitefind {

// What a matching page contributes to its list line.
struct Hit {
  bool isDiagram = false;  // the page carries the diagram marker
  std::string linkText;    // title or file name, "</A>", then "<BR>" and the description if any
};

// True when the folded text holds the diagram marker anywhere.
bool IsDiagramPage(std::string_view foldedText);

// The value of the description tag, from the folded text (so in capitals); empty optional when
// the tag or its closing quote is missing. An empty value is a description too.
std::optional<std::string_view> ExtractDescription(std::string_view foldedText);

// The link text: the title as written in the page when it is usable, else the file's name;
// then "</A>"; then "<BR>" and the description when there is one. `asRead` is the page text in
// its own letter case, as long as `foldedText`.
std::string BuildLinkText(std::string_view foldedText, std::string_view asRead,
                          std::string_view path);

// The page's address: `urlBase` followed by the path without its first `rootPrefixLength`
// characters, with every backslash turned into '/'.
std::string LinkAddress(const SearchContext& context, std::string_view path);

// "<LI><A HREF=\"address\" TARGET=\"target\">link text\n", with the address and the target
// escaped for the attribute.
std::string FormatHitLine(const SearchContext& context, std::string_view path, const Hit& hit);

// Writes the hit's line and counts it.
void WriteHitLine(SearchContext& context, std::string_view path, const Hit& hit);

}  // namespace sitefind

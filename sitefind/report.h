// The hit report: every byte of HTML of a hit's list line. The frame a hit opens in, its link
// text from the page's title and description, its address below the search root, and the line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sitefind/page_facts.h"
#include "sitefind/search_context.h"

namespace sitefind {

// The link text: the title when the page has a usable one, else the file's name (what follows
// the last '/' and then the last '\' of the path); then "</A>"; then "<BR>" and the
// description when there is one.
std::string LinkText(const PageFacts& facts, std::string_view path);

// The page's address: `urlBase` followed by the path without its first `rootPrefixLength`
// characters, with every backslash turned into '/'.
std::string LinkAddress(const SearchContext& context, std::string_view path);

// "<LI><A HREF=\"address\" TARGET=\"target\">link text\n", with the address and the target
// escaped for the attribute.
std::string FormatHitLine(const SearchContext& context, std::string_view path,
                          const PageFacts& facts);

// Makes the hit lines of one search as FormatHitLine does. What every line shares (the start of
// the address, the two targets) is escaped once, and each line is appended to the caller's text,
// so a hit costs no texts of its own.
class HitLineWriter {
 public:
  explicit HitLineWriter(const SearchContext& context);

  void Append(std::string& out, std::string_view path, const PageFacts& facts) const;

 private:
  const SearchContext& context_;
  std::string addressStart_;   // the link address's start, escaped
  std::string diagramTarget_;  // the targets, escaped
  std::string otherTarget_;
};

// The hit lines of one search, counted. Lines added together leave in one write.
class HitReport {
 public:
  explicit HitReport(const SearchContext& context) : lineWriter_(context) {}

  void Add(std::string_view path, const PageFacts& facts);
  // Adds `count` hit lines made beforehand (by a HitLineWriter of the same search).
  void AddLines(std::string_view lines, std::int32_t count);
  // Writes the lines added since the last write.
  void Write();

  std::int32_t hitCount() const { return hitCount_; }

 private:
  HitLineWriter lineWriter_;
  std::string lines_;
  std::int32_t hitCount_ = 0;
};

}  // namespace sitefind

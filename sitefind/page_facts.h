// What the hit report takes from a matching page: the diagram marker, the title as written and
// the description in capitals. They are found in the page's bytes as read, window by window
// (see TextWindows), so a page is never folded or held whole for them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sitefind {

struct PageFacts {
  bool isDiagram = false;                  // the text holds the diagram marker anywhere
  std::optional<std::string> title;        // as written, when the page has a usable one
  std::optional<std::string> description;  // the description tag's value, in capitals
  friend bool operator==(const PageFacts&, const PageFacts&) = default;
};

// Gathers the facts of one page from its windows, given in order.
//
// The marker and the tags are found in any letter case the folding knows. The title is usable
// when the first "<TITLE>" is not the page's very first byte and the first "</TITLE>" lies at
// least two bytes after its end; it is the bytes between them. The description is the bytes
// between the first description tag (exactly `<META NAME="DESCRIPTION" CONTENT="`) and the
// next double quote, folded to capitals; an empty value is a description too.
class PageFactsFinder {
 public:
  // Windows must overlap by at least this many bytes, one less than the longest tag.
  static std::size_t Overlap();

  // Looks at the next window, which starts at `offset` in the text.
  void Look(std::string_view window, std::uint64_t offset);
  // True when later windows can change nothing.
  bool complete() const;
  // The facts of the windows seen; the finder that is done with hands its texts over.
  PageFacts Facts() const&;
  PageFacts Facts() &&;

 private:
  // Adds the description's bytes of the window that no earlier window held (from `newFrom`),
  // folded to capitals, up to its closing quote.
  void ExtractDescription(std::string_view window, std::uint64_t offset, std::uint64_t newFrom);

  bool isDiagram_ = false;
  std::optional<std::uint64_t> titleOpen_;   // where the first "<TITLE>" starts
  std::optional<std::uint64_t> titleClose_;  // where the first "</TITLE>" starts
  std::optional<std::uint64_t> valueStart_;  // where the description's value starts
  bool valueClosed_ = false;                 // its closing quote is seen
  std::uint64_t seen_ = 0;                   // the text seen so far ends here
  std::string title_;                        // the title's bytes seen so far
  std::string description_;                  // the description's bytes seen so far, folded
};

// The facts of a text held whole.
PageFacts FactsOf(std::string_view text);

}  // namespace sitefind

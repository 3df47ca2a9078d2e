// Finds the EXPANDFILE directives of a page and the page bytes around them.
//
// A directive is "<$$EXPANDFILE:" + name + "$$>". Scanning stops at the page's first NUL byte.
// Scanning only finds; listing the directive's option file is the caller's job.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pageserve {

// One piece of a page, in page order: a run of the page's own bytes (to be copied exactly as
// stored), or a directive with its name and whether it belongs to a group of adjacent directives.
struct TemplatePiece {
  enum class Kind { kPageBytes, kDirective };
  Kind kind = Kind::kPageBytes;
  std::string_view bytes;  // the page bytes, or the directive's name
  bool grouped = false;    // directives only

  friend bool operator==(const TemplatePiece&, const TemplatePiece&) = default;
};

// The longest directive name taken as a name; an opening whose "$$>" lies further away is
// copied as page bytes.
inline constexpr std::size_t kMaxDirectiveName = 1023;

// Splits the page (up to its first NUL) into pieces. An opening without any "$$>" after it
// loses its "<" and the rest is copied. A directive is grouped while it is one of a run whose
// members follow each other after a two-byte line end.
std::vector<TemplatePiece> ScanTemplate(std::string_view page);

// The key an option list is known by: "BNUSERID.OPT" for exactly that name (the user list),
// else the name without its last four bytes (the extension with its dot), or the whole name
// when it is shorter than four bytes.
std::string ListKeyOf(std::string_view directiveName);

}  // namespace pageserve

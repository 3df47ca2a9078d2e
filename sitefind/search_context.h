// Where one search request looks and how its hits are linked: chosen once by the flow, then
// read by the walk and the hit report.
#pragma once

#include <cstdint>
#include <string>

namespace sitefind {

struct SearchContext {
  // The folder the walk starts in: ends in a separator, or empty for the working directory.
  std::string root;
  // How many leading characters of a found file's path are cut off to form its link's path.
  std::int32_t rootPrefixLength = 0;
  // The text every hit link begins with.
  std::string urlBase;
  // The TARGET frame for pages that carry the diagram marker, and for all other pages.
  std::string diagramTarget;
  std::string nonDiagramTarget;
};

}  // namespace sitefind

// A page of the site served with its EXPANDFILE directives replaced by option lists.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/output.h"

namespace pageserve {

// True for a name that a request may open as a page below the HTML folder: one that does not
// name a place by itself (a leading '/' or '\', a drive letter or any ':'), holds no U+0000 (the
// file system would end the name there) and ends in ".htm" or ".html" in any letter case. Any
// other name is refused as a page file that cannot be opened, so no request reads the site's
// settings, password, allow-list or option-list files. A name ending in '.' or ' ', which
// Windows strips, fails the ending test too.
bool IsServablePageName(std::u16string_view fileName);

class TemplatePage {
 public:
  // Writes the page file htmlDir + fileName to `out`: its own bytes exactly as stored (up to
  // the first NUL), each directive replaced by its option list. A name that is not servable, or
  // a page that cannot be opened or sized, gives its error lines instead. What was gathered in
  // `out` leaves before the page is read.
  void Serve(std::u16string_view fileName, std::u16string_view htmlDir,
             toolkit::GatheredOutput& out);

 private:
  // The file `name` of the html folder, as the file services take it.
  std::u16string PathOf(std::u16string_view name) const;
  void WriteOpenFailure(std::uint32_t errorCode, toolkit::GatheredOutput& out) const;
  void WritePage(std::string_view page, toolkit::GatheredOutput& out) const;

  std::u16string fileName_;
  std::u16string htmlDir_;
};

}  // namespace pageserve

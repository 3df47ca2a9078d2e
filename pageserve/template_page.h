// A page of the site served with its EXPANDFILE directives replaced by option lists.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pageserve {

// True for a page name that would leave the HTML folder by itself: a leading '/' or '\', a
// drive letter or any ':'. Such a name is refused as a page file that cannot be opened.
bool IsAbsolutePageName(std::u16string_view fileName);

class TemplatePage {
 public:
  // Writes the page file htmlDir + fileName: its own bytes exactly as stored (up to the first
  // NUL), each directive replaced by its option list. A page that cannot be opened or sized
  // gives its error lines instead.
  void Serve(std::u16string_view fileName, std::u16string_view htmlDir);

 private:
  // The file `name` of the html folder, as the file services take it.
  std::u16string PathOf(std::u16string_view name) const;
  void WriteOpenFailure(std::uint32_t errorCode) const;
  void WritePage(std::string_view page) const;

  std::u16string fileName_;
  std::u16string htmlDir_;
};

}  // namespace pageserve

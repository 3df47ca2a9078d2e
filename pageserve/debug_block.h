// The diagnostic block written when the site folder holds the "debug" marker.
#pragma once

#include <string_view>

namespace pageserve {

// A complete page titled "test": every environment entry (secrets masked), the site folder and
// the HTML folder, each escaped for the page, then two empty lines.
void WriteDebugBlock(std::u16string_view siteDirectory, std::u16string_view htmlDir);

}  // namespace pageserve

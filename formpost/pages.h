// The pages and page parts of formpost's CGI mode beyond the toolkit's standard ones.
#pragma once

#include <string_view>

#include "toolkit/request.h"

namespace formpost {

// A settings error: the key at fault (or the file that cannot be read), never a value.
void WriteSettingsErrorPage(std::u16string_view what);

// The answer to a post too large to take: the "Posted" page with the cannot-post message.
void WriteCannotPostPage(std::u16string_view cannotPostMessage);

// The web-authenticated user is not on the form's name list.
void WriteUnknownRequestPage(std::u16string_view invalidUserMessage);

// The trace of a site with the debug marker: the command line, the update folder and the
// environment, every value escaped for the page and every secret masked.
void WriteDebugBlock(std::u16string_view updateFolder);

// The end of the page of a post that was kept: the form-posted message, the link back to the
// form when the form names its owner ("OwnerName="), then "</body>\n" and "</html>\n". Nothing
// waits between them, so they leave in one write.
void WritePostedEnd(std::u16string_view formPostedMessage, const toolkit::CgiRequest& request);

// "</body>\n" and "</html>\n".
void WritePageEnd();

}  // namespace formpost

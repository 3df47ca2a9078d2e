// The three message texts of the answer page. A form may send its own (HTML, which keeps its
// formatting but never its scripts); each has a built-in default.
#pragma once

#include <string>

#include "toolkit/request.h"

namespace formpost {

struct Messages {
  std::u16string invalidUser;  // the poster is refused
  std::u16string formPosted;   // the posted-form file is written
  std::u16string cannotPost;   // the posted-form file cannot be written
};

// The message fields of the request, each through KeepFormattingOnly, else the defaults as they
// stand.
Messages ReadMessages(const toolkit::CgiRequest& request);

}  // namespace formpost

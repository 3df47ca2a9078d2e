// The three message texts of the answer page. They come from the form as HTML and are written
// as they arrive; each has a built-in default.
#pragma once

#include <string>

#include "toolkit/request.h"

namespace formpost {

struct Messages {
  std::u16string invalidUser;  // the poster is refused
  std::u16string formPosted;   // the posted-form file is written
  std::u16string cannotPost;   // the posted-form file cannot be written
};

Messages ReadMessages(const toolkit::CgiRequest& request);

}  // namespace formpost

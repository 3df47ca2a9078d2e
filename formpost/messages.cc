#include "formpost/messages.h"

namespace formpost {

Messages ReadMessages(const toolkit::CgiRequest& request) {
  return {
      request.FindField(u"invaliduserstr=")
          .value_or(u"<font size=5>Invalid User id/Password !</font>"),
      request.FindField(u"formpostedstr=").value_or(u"<font size=5>Form posted !</font>"),
      request.FindField(u"cannotpoststr=")
          .value_or(u"<font size=5>Can't post form - contact your web master !</font>"),
  };
}

}  // namespace formpost

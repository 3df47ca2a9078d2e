/*
 * Chooses the answer texts for a request: the form's own text after KeepFormattingOnly, or the
 * built-in one.
 */
#include "formpost/messages.h"

#include "formpost/message_markup.h"

namespace formpost {
namespace {

std::u16string MessageOf(const toolkit::CgiRequest& request, std::u16string_view field,
                         std::u16string_view defaultText) {
  const std::optional<std::u16string> sent = request.FindField(field);
  // The default stands in only for a missing field; one that is found empty gives an empty
  // message. Defaults skip the filter because they are constants.
  return sent ? KeepFormattingOnly(*sent) : std::u16string(defaultText);
}

}  // namespace

Messages ReadMessages(const toolkit::CgiRequest& request) {
  return {
      MessageOf(request, u"invaliduserstr=", u"<font size=5>Invalid User id/Password !</font>"),
      MessageOf(request, u"formpostedstr=", u"<font size=5>Form posted !</font>"),
      MessageOf(request, u"cannotpoststr=",
                u"<font size=5>Can't post form - contact your web master !</font>"),
  };
}

}  // namespace formpost

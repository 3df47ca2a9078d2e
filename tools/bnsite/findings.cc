/*
 * Turns collected findings into the two results main.cc needs: the text for standard output and
 * the yes or no behind the exit status.
 */
#include "tools/bnsite/findings.h"

#include <algorithm>

#include "platform/unicode.h"

namespace bnsite {
namespace {

std::u16string_view LabelOf(Level level) {
  switch (level) {
    case Level::kOk:
      return u"ok";
    case Level::kMade:
      return u"made";
    case Level::kWarning:
      return u"warning";
    case Level::kKept:
      return u"kept";
    // Leaves the switch so that the return below it serves errors and ends the function on every
    // path.
    case Level::kError:
      break;
  }
  return u"error";
}

}  // namespace

bool Report::Failed() const {
  return std::any_of(findings_.begin(), findings_.end(), [](const Finding& finding) {
    return finding.level == Level::kKept || finding.level == Level::kError;
  });
}

std::string Report::Text() const {
  std::u16string text;
  for (const Finding& finding : findings_) {
    text += u"bnsite: ";
    text += LabelOf(finding.level);
    text += u": " + finding.text + u"\n";
  }
  return platform::Utf16ToUtf8(text);
}

}  // namespace bnsite

#include "pageserve/template_page.h"

#include "pageserve/option_list.h"
#include "pageserve/template_scanner.h"
#include "platform/platform.h"
#include "platform/unicode.h"
#include "toolkit/escape.h"
#include "toolkit/output.h"
#include "toolkit/text.h"

namespace pageserve {
namespace {

bool EndsWithIgnoringAsciiCase(std::u16string_view text, std::u16string_view ending) {
  return text.size() >= ending.size() &&
         toolkit::EqualIgnoringAsciiCase(text.substr(text.size() - ending.size()), ending);
}

}  // namespace

bool IsServablePageName(std::u16string_view fileName) {
  if (fileName.empty()) return false;
  if (platform::IsSeparator(fileName.front())) return false;
  if (fileName.find_first_of(std::u16string_view(u":\0", 2)) != std::u16string_view::npos) {
    return false;
  }
  return EndsWithIgnoringAsciiCase(fileName, u".htm") ||
         EndsWithIgnoringAsciiCase(fileName, u".html");
}

void TemplatePage::Serve(std::u16string_view fileName, std::u16string_view htmlDir,
                         toolkit::GatheredOutput& out) {
  fileName_ = fileName;
  htmlDir_ = htmlDir;
  if (!IsServablePageName(fileName_)) {
    WriteOpenFailure(platform::AccessDeniedCode(), out);
    return;
  }
  out.Flush();
  const platform::FileRead file = platform::ReadWholeFile(PathOf(fileName_));
  switch (file.status) {
    case platform::FileRead::Status::kNotFound:
    case platform::FileRead::Status::kOpenFailed:
      WriteOpenFailure(file.error, out);
      return;
    case platform::FileRead::Status::kSizeUnknown:
    case platform::FileRead::Status::kTooLarge:
      // Kept as is: only the first of the open-failure lines, without its "<br>".
      out.PrintUtf8(u"Unable to open file:%s", toolkit::ScriptEscape(fileName_));
      return;
    case platform::FileRead::Status::kRead:
      WritePage(file.bytes, out);
      return;
  }
}

std::u16string TemplatePage::PathOf(std::u16string_view name) const {
  // The html folder (from the site's htmlpath file) and the name (from the request or the page)
  // may separate folders with backslashes.
  return toolkit::WithNativeSeparators(htmlDir_ + std::u16string(name));
}

void TemplatePage::WriteOpenFailure(std::uint32_t errorCode, toolkit::GatheredOutput& out) const {
  out.PrintUtf8(u"<br>Unable to open file:%s", toolkit::ScriptEscape(fileName_));
  // Kept as is: two blanks before "BaseDir:", and the folder is shown unescaped (it is the
  // site's own htmlpath text, not the request's).
  out.PrintUtf8(u"<br>  BaseDir: %s", htmlDir_);
  out.PrintUtf8(u"<br>Errorcode %d", errorCode);
}

void TemplatePage::WritePage(std::string_view page, toolkit::GatheredOutput& out) const {
  for (const TemplatePiece& piece : ScanTemplate(page)) {
    if (piece.kind == TemplatePiece::Kind::kPageBytes) {
      out.Raw(piece.bytes);
    } else {
      WriteOptionList(PathOf(platform::Utf8ToUtf16(piece.bytes)), ListKeyOf(piece.bytes),
                      piece.grouped, out);
    }
  }
}

}  // namespace pageserve

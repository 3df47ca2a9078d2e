// htmlpath and the HTML folder it names, read as pageserve reads them.
#include <algorithm>

#include "pageserve/html_folder.h"
#include "platform/platform.h"
#include "platform/unicode.h"
#include "tools/bnsite/site_check.h"
#include "toolkit/text.h"

namespace bnsite {
namespace {

// The name must be longer than the suffix, so a file named just ".htm" is no page. Case does not
// matter: INDEX.HTM counts.
bool IsPageName(std::u16string_view name) {
  auto endsWith = [&](std::u16string_view suffix) {
    return name.size() > suffix.size() &&
           toolkit::EqualIgnoringAsciiCase(name.substr(name.size() - suffix.size()), suffix);
  };
  return endsWith(u".htm") || endsWith(u".html");
}

// A colon anywhere is enough, which covers drive names such as C:, as is a separator at the start.
bool IsAbsolute(std::u16string_view folder) {
  return (!folder.empty() && platform::IsSeparator(folder[0])) ||
         folder.find(u':') != std::u16string_view::npos;
}

}  // namespace

// Returns early only when there is no folder to look at: no file, an unreadable one, an empty name
// or a folder that cannot be listed. Other findings are reported and the check goes on.
void CheckHtmlFolder(const CheckContext& site, Report& report) {
  const platform::FileRead file = pageserve::ReadHtmlPathFile(site.prefix);
  constexpr std::u16string_view kFallback = u": pageserve looks pages up from its working directory";
  if (file.status == platform::FileRead::Status::kNotFound) {
    report.Ok(u"htmlpath: none" + std::u16string(kFallback));
    return;
  }
  if (!file.ok()) {
    report.Warn(u"htmlpath: cannot be read" + Reason(file.error) + std::u16string(kFallback));
    return;
  }
  // The check continues after this error with the name as pageserve decodes it, so the later
  // messages are about the folder it would really use.
  if (!file.bytes.starts_with("\xFF\xFE")) {
    report.Error(u"htmlpath: not UTF-16LE with the byte-order mark FF FE: pageserve reads "
                 u"another folder name than the one written");
  }
  const std::u16string folder = pageserve::HtmlFolderFromFile(file.bytes);
  if (folder.empty()) {
    report.Warn(u"htmlpath: names no folder" + std::u16string(kFallback));
    return;
  }
  if (std::any_of(folder.begin(), folder.end(), [](char16_t c) { return c < u' '; })) {
    report.Warn(u"htmlpath: the folder name holds a line end or another control character, "
                u"which pageserve keeps as part of it");
  }
  if (!IsAbsolute(folder)) {
    report.Warn(u"htmlpath: " + folder + u" is relative: pageserve finds it from its working "
                u"directory (checked here from the current one)");
  }
  const std::optional<std::vector<platform::FolderEntry>> entries = platform::ListFolder(folder);
  if (!entries) {
    report.Error(u"htmlpath: " + folder + u" cannot be listed: pageserve finds no page");
    return;
  }
  // The listing has already worked for this process, so the pages are still counted after an
  // access problem.
  if (const std::u16string problem = AccessProblem(site, folder, false); !problem.empty())
    report.Error(u"htmlpath: " + folder + problem + u": pageserve finds no page");
  // Folders are left out even when named like a page, for example one called old.htm.
  const auto pages = std::count_if(entries->begin(), entries->end(), [](const auto& entry) {
    return !entry.isFolder && IsPageName(entry.name);
  });
  if (pages == 0) {
    report.Warn(u"htmlpath: " + folder + u" holds no .htm or .html page");
  } else {
    report.Ok(u"htmlpath: " + folder + u" holds " + platform::Widen(std::to_string(pages)) +
              (pages == 1 ? u" page" : u" pages"));
  }
}

}  // namespace bnsite

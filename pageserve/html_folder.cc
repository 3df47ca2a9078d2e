/*
 * Turns the site's htmlpath file into a folder prefix that TemplatePage joins directly to a file
 * name, which is why a separator must end it.
 */
#include "pageserve/html_folder.h"

#include "platform/platform.h"
#include "toolkit/fixed_names.h"
#include "toolkit/text.h"

namespace pageserve {
namespace {

constexpr std::size_t kMarkBytes = 2;

std::u16string DecodeUtf16LeUpToNul(std::string_view bytes) {
  std::u16string text;
  // Five bytes give units at 0 and 2; the fifth has no partner and is left.
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    const auto low = static_cast<unsigned char>(bytes[at]);
    const auto high = static_cast<unsigned char>(bytes[at + 1]);
    const auto unit = static_cast<char16_t>(low | (high << 8));
    if (unit == u'\0') break;
    text += unit;
  }
  return text;
}

}  // namespace

std::u16string HtmlFolderFromFile(std::string_view fileBytes) {
  // Also keeps substr from throwing on a file shorter than the mark.
  if (fileBytes.size() <= kMarkBytes) return {};
  std::u16string folder = DecodeUtf16LeUpToNul(fileBytes.substr(kMarkBytes));
  // An empty folder stays empty, since a lone separator would point names at the root.
  if (!folder.empty() && !toolkit::EndsInSeparator(folder)) folder += platform::kFolderSeparator;
  return folder;
}

platform::FileRead ReadHtmlPathFile(std::u16string_view siteDirectory) {
  return toolkit::ReadFixedNameFile(siteDirectory, u"htmlpath").read;
}

std::u16string ReadHtmlFolder(std::u16string_view siteDirectory) {
  const platform::FileRead file = ReadHtmlPathFile(siteDirectory);
  if (!file.ok()) return {};
  return HtmlFolderFromFile(file.bytes);
}

}  // namespace pageserve

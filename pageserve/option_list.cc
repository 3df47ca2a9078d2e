#include "pageserve/option_list.h"

#include <string>

#include "platform/platform.h"
#include "toolkit/format.h"
#include "toolkit/output.h"

namespace pageserve {
namespace {

constexpr std::string_view kUserListKey = "BNUSERID.OPT";
constexpr std::string_view kIndent = "&nbsp;&nbsp;&nbsp;&nbsp;";
// Lists whose key begins so never get a caption.
constexpr std::string_view kUncaptionedPrefix = "$;";

std::string BlanksToUnderscores(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c == ' ') c = '_';
  }
  return result;
}

}  // namespace

OptionList::OptionList(std::string_view listKey, bool grouped)
    : userList_(listKey == kUserListKey), grouped_(grouped), key_(listKey) {
  if (key_.empty() || userList_) return;
  if (const std::size_t backslash = key_.find('\\'); backslash != std::string::npos) {
    key_.erase(0, backslash + 1);
  }
  suffix_ = "[" + key_ + "]";
  if (grouped_ && !key_.starts_with(kUncaptionedPrefix)) {
    caption_ = toolkit::Format("<option id=\"\" value=\"\">%s", key_);
  }
}

std::string OptionList::Entry(const OptionLine& line) {
  return userList_ ? UserEntry(line) : ObjectEntry(line);
}

std::string OptionList::UserEntry(const OptionLine& line) const {
  const std::string_view text = line.text;
  const std::string_view userId = text.substr(0, text.find('['));
  if (line.end == LineEnd::kPair) {
    return toolkit::Format("<option id=\"%s\" value=\"%s%s\" >%s\n", userId, text, suffix_, userId);
  }
  return toolkit::Format("<option id=\"%s\" value=\"%s%s\" >&nbsp;&nbsp;&nbsp;&nbsp;%s\n", userId,
                         text, suffix_, userId);
}

std::string OptionList::ObjectEntry(const OptionLine& line) {
  const std::string_view text = line.text;
  std::string_view name = text;
  if (const std::size_t firstDollar = text.find('$'); firstDollar != std::string_view::npos) {
    const std::string_view identifier = text.substr(0, firstDollar);
    const std::string_view rest = text.substr(firstDollar + 1);
    const std::size_t secondDollar = rest.find('$');
    name = rest.substr(0, secondDollar);
    const std::string_view category =
        secondDollar == std::string_view::npos ? std::string_view() : rest.substr(secondDollar + 1);
    suffix_ = toolkit::Format("[%s-ID:%s]", category.empty() ? std::string_view(key_) : category,
                              identifier);
  }
  const std::string idText = BlanksToUnderscores(name);
  if (line.end == LineEnd::kPair) {
    return toolkit::Format("<option id=\"%s\" value=\"%s%s\" >%s%s\n", idText, name, suffix_,
                           grouped_ ? kIndent : std::string_view(), name);
  }
  return toolkit::Format("<option id=\"%s\" value=\"%s%s\">&nbsp;&nbsp;&nbsp;&nbsp;%s\n", idText,
                         name, suffix_, name);
}

void WriteOptionList(std::u16string_view path, std::string_view listKey, bool grouped) {
  OptionList list(listKey, grouped);
  if (list.caption()) toolkit::WriteText(*list.caption());
  const platform::FileRead file = platform::ReadWholeFile(path);
  if (!file.ok()) return;
  // The whole list leaves in one write: nothing waits between its entries.
  std::string entries;
  for (const OptionLine& line : ReadOptionLines(file.bytes)) entries += list.Entry(line);
  if (!entries.empty()) toolkit::WriteText(entries);
}

}  // namespace pageserve

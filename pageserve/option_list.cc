#include "pageserve/option_list.h"

#include <algorithm>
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

// Every object entry begins so, its id following at once.
constexpr std::size_t kIdAt = std::string_view("<option id=\"").size();

// An object's id is its name with every blank as '_'. The entry is written with the name in
// the id's place, whose blanks are then turned in place: no copy of the name is made.
void BlanksToUnderscoresInId(std::string& out, std::size_t entryStart, std::size_t nameSize) {
  const auto id = out.begin() + static_cast<std::ptrdiff_t>(entryStart + kIdAt);
  std::replace(id, id + static_cast<std::ptrdiff_t>(nameSize), ' ', '_');
}

}  // namespace

OptionList::OptionList(std::string_view listKey, bool grouped)
    : userList_(listKey == kUserListKey), grouped_(grouped) {
  if (listKey.empty() || userList_) return;
  if (const std::size_t backslash = listKey.find('\\'); backslash != std::string::npos) {
    listKey.remove_prefix(backslash + 1);
  }
  if (grouped_ && !listKey.starts_with(kUncaptionedPrefix)) {
    caption_ = toolkit::Format("<option id=\"\" value=\"\">%s", listKey);
  }
  // A directive's name may hold line ends: the key goes into every entry in the form in which
  // text leaves, so the entries are made in that form as they stand.
  toolkit::AppendAsText(key_, listKey);
  suffix_ = "[" + key_ + "]";
}

void OptionList::AppendEntry(std::string& out, const OptionLine& line) {
  if (userList_) {
    AppendUserEntry(out, line);
  } else {
    AppendObjectEntry(out, line);
  }
}

void OptionList::AppendUserEntry(std::string& out, const OptionLine& line) const {
  const std::string_view text = line.text;
  const std::string_view userId = text.substr(0, text.find('['));
  if (line.end == LineEnd::kPair) {
    toolkit::AppendFormat<"<option id=\"%s\" value=\"%s%s\" >%s\r\n">(out, userId, text, suffix_,
                                                                      userId);
  } else {
    toolkit::AppendFormat<"<option id=\"%s\" value=\"%s%s\" >&nbsp;&nbsp;&nbsp;&nbsp;%s\r\n">(
        out, userId, text, suffix_, userId);
  }
}

void OptionList::AppendObjectEntry(std::string& out, const OptionLine& line) {
  const std::string_view text = line.text;
  const std::size_t entryStart = out.size();
  const std::size_t firstDollar = text.find('$');
  if (firstDollar == std::string_view::npos) {
    // The whole line is the name; the suffix is the one carried on.
    if (line.end == LineEnd::kPair) {
      toolkit::AppendFormat<"<option id=\"%s\" value=\"%s%s\" >%s%s\r\n">(
          out, text, text, suffix_, grouped_ ? kIndent : std::string_view(), text);
    } else {
      toolkit::AppendFormat<"<option id=\"%s\" value=\"%s%s\">&nbsp;&nbsp;&nbsp;&nbsp;%s\r\n">(
          out, text, text, suffix_, text);
    }
    BlanksToUnderscoresInId(out, entryStart, text.size());
    return;
  }
  const std::string_view identifier = text.substr(0, firstDollar);
  const std::string_view rest = text.substr(firstDollar + 1);
  const std::size_t secondDollar = rest.find('$');
  const std::string_view name = rest.substr(0, secondDollar);
  const std::string_view category =
      secondDollar == std::string_view::npos ? std::string_view() : rest.substr(secondDollar + 1);
  const std::string_view kind = category.empty() ? std::string_view(key_) : category;
  // The line sets the suffix: it is written in the entry, and taken from there for the lines
  // after it that carry it on.
  if (line.end == LineEnd::kPair) {
    toolkit::AppendFormat<"<option id=\"%s\" value=\"%s[%s-ID:%s]\" >%s%s\r\n">(
        out, name, name, kind, identifier, grouped_ ? kIndent : std::string_view(), name);
  } else {
    toolkit::AppendFormat<
        "<option id=\"%s\" value=\"%s[%s-ID:%s]\">&nbsp;&nbsp;&nbsp;&nbsp;%s\r\n">(
        out, name, name, kind, identifier, name);
  }
  constexpr std::size_t kValueAt = std::string_view("\" value=\"").size();
  const std::size_t suffixAt = entryStart + kIdAt + name.size() + kValueAt + name.size();
  suffix_.assign(out, suffixAt,
                 kind.size() + identifier.size() + std::string_view("[-ID:]").size());
  BlanksToUnderscoresInId(out, entryStart, name.size());
}

void WriteOptionList(std::u16string_view path, std::string_view listKey, bool grouped,
                     toolkit::GatheredOutput& out) {
  OptionList list(listKey, grouped);
  if (list.caption()) out.Text(*list.caption());
  out.Flush();
  const platform::FileRead file = platform::ReadWholeFile(path);
  if (!file.ok()) return;
  // The whole list is one text: nothing waits between its entries.
  out.TextInLeavingForm([&](std::string& entries) {
    // An entry takes its line's text two or three times over and some 40 bytes of markup.
    entries.reserve(entries.size() + 4 * file.bytes.size());
    OptionLineReader lines(file.bytes);
    while (const std::optional<OptionLine> line = lines.Next()) list.AppendEntry(entries, *line);
  });
}

}  // namespace pageserve

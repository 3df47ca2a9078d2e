/*
 * Splits UTF-16LE bytes into lines, edits those lines by user id and joins them into bytes again.
 * Parsing either accepts the whole file or gives nothing, so the editing functions can rely on
 * each parsed line being blank or holding a tab. Text and line end are stored apart, which lets an
 * edit replace the one and keep the other.
 */
#include "tools/bnpasswd/password_lines.h"

#include <algorithm>

#include "formpost/utf16le.h"

namespace bnpasswd {
namespace {

constexpr char16_t kMark = u'\uFEFF';

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A high surrogate followed by a low one is skipped as a pair: D83D DE00 passes, while DE00 D83D
// is rejected at its first unit.
bool HasUnpairedSurrogate(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      ++i;
    } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
      return true;
    }
  }
  return false;
}

// The user id of a line: the text before its first tab (the whole text of a blank line).
std::u16string_view UserIdOf(const PasswordLine& line) {
  const std::u16string_view text = line.text;
  return text.substr(0, text.find(u'\t'));
}

// The tab test keeps a blank line from matching an empty user id, since UserIdOf gives empty text
// for both.
bool IsLineOf(const PasswordLine& line, std::u16string_view userId) {
  return line.text.find(u'\t') != std::u16string::npos && UserIdOf(line) == userId;
}

}  // namespace

std::optional<PasswordLines> ParsePasswordLines(std::string_view bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  const std::u16string content = formpost::ReadUtf16Le(bytes);
  if (content.size() * 2 != bytes.size()) return std::nullopt;  // it holds a U+0000
  if (HasUnpairedSurrogate(content)) return std::nullopt;

  std::u16string_view rest = content;
  if (rest.starts_with(kMark)) rest.remove_prefix(1);
  PasswordLines file;
  while (!rest.empty()) {
    const std::size_t feed = rest.find(u'\n');
    PasswordLine line;
    line.text = rest.substr(0, feed);
    // The last line has no LF, so its end stays empty, and a CR at its end stays in the text.
    if (feed == std::u16string_view::npos) {
      rest = {};
    } else {
      line.end = u"\n";
      rest.remove_prefix(feed + 1);
      if (line.text.ends_with(u'\r')) {
        line.text.pop_back();
        line.end = u"\r\n";
      }
    }
    if (!line.text.empty() && line.text.find(u'\t') == std::u16string::npos) return std::nullopt;
    file.lines.push_back(std::move(line));
  }
  return file;
}

bool IsEmptyFile(std::string_view bytes) { return bytes.empty() || bytes == "\xFF\xFE"; }

std::vector<std::u16string> UserIds(const PasswordLines& file) {
  std::vector<std::u16string> ids;
  for (const PasswordLine& line : file.lines) {
    if (line.text.empty()) continue;
    std::u16string id(UserIdOf(line));
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
  }
  return ids;
}

bool SetUser(PasswordLines& file, std::u16string_view userId, std::u16string_view stored) {
  std::u16string text(userId);
  text += u'\t';
  text += stored;
  const auto first = std::find_if(file.lines.begin(), file.lines.end(),
                                  [&](const PasswordLine& line) { return IsLineOf(line, userId); });
  if (first != file.lines.end()) {
    first->text = std::move(text);
    // The erase starts after the changed line, because its new text carries the same user id and
    // would match too.
    file.lines.erase(
        std::remove_if(std::next(first), file.lines.end(),
                       [&](const PasswordLine& line) { return IsLineOf(line, userId); }),
        file.lines.end());
    return true;
  }
  const std::u16string end = LineEndStyle(file);
  // Without this the new line would run on from the last one. For a file holding one unended line
  // the style is CR LF, so that line and the new one both get CR LF.
  if (!file.lines.empty() && file.lines.back().end.empty()) file.lines.back().end = end;
  file.lines.push_back({std::move(text), end});
  return false;
}

bool RemoveUser(PasswordLines& file, std::u16string_view userId) {
  const auto kept =
      std::remove_if(file.lines.begin(), file.lines.end(),
                     [&](const PasswordLine& line) { return IsLineOf(line, userId); });
  // Worked out before the erase, which makes `kept` invalid.
  const bool removed = kept != file.lines.end();
  file.lines.erase(kept, file.lines.end());
  return removed;
}

std::u16string LineEndStyle(const PasswordLines& file) {
  for (const PasswordLine& line : file.lines) {
    if (!line.end.empty()) return line.end;
  }
  return u"\r\n";
}

std::string FileBytes(const PasswordLines& file) {
  std::string bytes = "\xFF\xFE";
  for (const PasswordLine& line : file.lines) {
    formpost::AppendUtf16Le(bytes, line.text);
    formpost::AppendUtf16Le(bytes, line.end);
  }
  return bytes;
}

}  // namespace bnpasswd

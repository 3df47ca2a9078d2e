// The allow-list and the valid-users list, read as the programs read them.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/unicode.h"
#include "tools/bnsite/site_check.h"
#include "toolkit/site.h"
#include "toolkit/text.h"

namespace bnsite {
namespace {

using Status = toolkit::GuardFileRead::Status;

bool HasMark(std::string_view bytes) { return bytes.starts_with("\xFF\xFE"); }

// The order of the tests matters: UTF-16LE text in ASCII letters is full of zero bytes, so the
// mark has to be looked for before them. A '+' rules out plain ASCII because it opens an encoded
// run in UTF-7. Empty input passes the last test and is called plain ASCII.
std::u16string EncodingOf(std::string_view bytes) {
  if (HasMark(bytes)) return u"UTF-16LE";
  if (bytes.find('\0') != std::string_view::npos)
    return u"8-bit text read as UTF-7, holding zero bytes (UTF-16 without the byte-order mark "
           u"FF FE?)";
  if (std::all_of(bytes.begin(), bytes.end(),
                  [](char c) { return c != '+' && static_cast<unsigned char>(c) < 0x80; }))
    return u"plain ASCII";
  return u"8-bit text read as UTF-7";
}

// The server names of the list's "SERVER=NAME;" entries, upper-cased, in list order, and the
// entries that lack their ';' (which allow nothing).
struct Entries {
  std::vector<std::u16string> names;
  std::vector<std::u16string> unclosed;
};

// Works on its own copy of the list, so upper-casing it leaves the caller's text alone. It is a
// template because the same list is searched both as decoded UTF-16 and as 8-bit text.
template <class Char>
Entries EntriesOf(std::basic_string<Char> list) {
  toolkit::UpperCase(list);
  // Spelled out by character because a string literal would fix the character type. The closing
  // zero ends the view made from it, which is 7 long.
  static constexpr Char kStart[] = {Char('S'), Char('E'), Char('R'), Char('V'),
                                    Char('E'), Char('R'), Char('='), Char(0)};
  const std::basic_string_view<Char> start(kStart);
  Entries entries;
  for (std::size_t at = list.find(start); at != std::basic_string<Char>::npos;) {
    const std::size_t nameStart = at + start.size();
    const std::size_t next = list.find(start, nameStart);
    const std::size_t end = list.find(Char(';'), nameStart);
    std::u16string name;
    // The name stops at the ';', the next SERVER= or the end of the list, whichever is first. In
    // "SERVER=A SERVER=B;" the next start is at 9 and the first ';' at 17, so "A " is unclosed;
    // then B, with its ';' and no later start, is a proper name.
    for (std::size_t i = nameStart; i < std::min(end, list.size()) && i < next; ++i) {
      if (static_cast<char16_t>(list[i]) < u' ') break;  // a line end: shown up to there
      // The step through the unsigned type keeps byte 0xC3 as U+00C3; a signed char would widen to
      // U+FFC3.
      name.push_back(static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(list[i])));
    }
    (end < next && end != std::basic_string<Char>::npos ? entries.names : entries.unclosed)
        .push_back(name);
    at = next;
  }
  return entries;
}

std::u16string Joined(const std::vector<std::u16string>& names) {
  std::u16string text;
  for (const std::u16string& name : names) text += (text.empty() ? u"" : u", ") + name;
  return text;
}

bool Holds(const std::vector<std::u16string>& names, const std::u16string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Puts the one server asked about through both readings of the list, wide for formpost and
// pageserve, narrow for sitefind. It passes only when both admit it, and the middle branch can
// name the odd one out because exactly one of the two is true there.
void CheckServer(const CheckContext& site, std::string_view bytes, Report& report) {
  if (!site.server) return;
  const std::u16string& server = *site.server;
  const bool wide = toolkit::AllowListAdmits(toolkit::DecodeGuardFile(bytes), server);
  const bool narrow = toolkit::AllowListAdmits(toolkit::NarrowAllowListText(bytes),
                                               platform::Utf16ToUtf8(server));
  if (wide && narrow) {
    report.Ok(u"BRENNICOR.SEC: server " + server + u" passes");
  } else if (wide || narrow) {
    report.Error(u"BRENNICOR.SEC: server " + server + u" passes " +
                 (wide ? u"formpost and pageserve but not sitefind"
                       : u"sitefind but not formpost and pageserve"));
  } else {
    report.Error(u"BRENNICOR.SEC: server " + server +
                 u" does not pass: the programs answer \"Server not certified\"");
  }
}

}  // namespace

void CheckAllowList(const CheckContext& site, Report& report) {
  const toolkit::GuardFileRead list = toolkit::ReadAllowList(site.folder);
  if (list.status == Status::kMissing) {
    report.Warn(u"BRENNICOR.SEC: missing: every server may use this site");
    if (site.server) report.Ok(u"BRENNICOR.SEC: server " + *site.server + u" passes (no list)");
    return;
  }
  if (list.status == Status::kUnreadable) {
    report.Error(u"BRENNICOR.SEC: cannot be read" + Reason(list.error) +
                 u": the programs refuse every server");
    return;
  }
  // There is no return here: the bytes have been read, so the entries are still checked and
  // reported.
  if (const std::u16string problem = AccessProblem(site, list.path, false); !problem.empty()) {
    report.Error(u"BRENNICOR.SEC" + problem + u": the programs refuse every server");
  }
  const Entries wide = EntriesOf(toolkit::DecodeGuardFile(list.bytes));
  const Entries narrow = EntriesOf(toolkit::NarrowAllowListText(list.bytes));
  const std::u16string encoding = EncodingOf(list.bytes);
  // An error only when neither reading finds a closed entry. A name that just one reading finds is
  // reported by the loops further down.
  if (wide.names.empty() && narrow.names.empty()) {
    report.Error(u"BRENNICOR.SEC: " + encoding + u", no SERVER=NAME; entry: allows no server");
  } else {
    report.Ok(u"BRENNICOR.SEC: " + encoding + u", allows " + Joined(wide.names));
  }
  for (const std::u16string& name : wide.unclosed)
    report.Warn(u"BRENNICOR.SEC: the entry SERVER=" + name + u" lacks its ';' and allows nothing");
  // sitefind reads the list as 8-bit text up to its first zero byte, the others decode it.
  for (const std::u16string& name : wide.names) {
    if (!Holds(narrow.names, name))
      report.Error(u"BRENNICOR.SEC: " + name + u" is allowed by formpost and pageserve but not "
                   u"by sitefind, which reads the list as 8-bit text (write it as plain ASCII)");
  }
  // The reverse case: for an 8-bit SERVER=A+B; the narrow reading has the name A+B, while UTF-7
  // takes the '+' as the start of an encoded run.
  for (const std::u16string& name : narrow.names) {
    if (!Holds(wide.names, name))
      report.Error(u"BRENNICOR.SEC: " + name + u" is allowed by sitefind but not by formpost "
                   u"and pageserve, which read 8-bit text as UTF-7 (write it as plain ASCII)");
  }
  CheckServer(site, list.bytes, report);
}

// Checks the list line by line, then reports the file as a whole. Problems here are warnings, not
// errors as for the allow-list, because the programs then fall back to another list or take every
// login instead of refusing.
void CheckValidUsers(const CheckContext& site, Report& report) {
  const toolkit::GuardFileRead list = toolkit::ReadValidUsersList(site.folder);
  if (list.status == Status::kMissing) {
    report.Ok(u"validusers.txt: none: every web login is valid as itself in upper case (unless "
              u"the programs' working directory holds a list)");
    return;
  }
  if (list.status == Status::kUnreadable) {
    report.Warn(u"validusers.txt: cannot be read" + Reason(list.error) +
                u": the programs use the working directory's list, else take every login");
    return;
  }
  if (const std::u16string problem = AccessProblem(site, list.path, false); !problem.empty())
    report.Warn(u"validusers.txt" + problem +
                u": the programs use the working directory's list, else take every login");

  const std::u16string text = toolkit::DecodeGuardFile(list.bytes);
  std::size_t logins = 0;
  std::size_t lineNumber = 0;
  bool loneLineFeed = false;
  // Only CR LF separates lines. In "a<TAB>X<CR><LF>b<TAB>Y" the first line ends at 3 and the next
  // starts at 5; that one has no CR LF, so its end is the text size 8 and start becomes 10, which
  // stops the loop.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string_view line = std::u16string_view(text).substr(start, end - start);
    start = end + 2;
    // Counted before blank lines are skipped, so the numbers reported are positions in the file.
    ++lineNumber;
    if (line.empty()) continue;
    // An LF still inside a line was not part of a CR LF. It is only noted here, so that the
    // warning comes once and not for each line.
    loneLineFeed = loneLineFeed || line.find(u'\n') != std::u16string_view::npos;
    const std::u16string number = platform::Widen(std::to_string(lineNumber));
    const std::size_t tab = line.find(u'\t');
    if (tab == std::u16string_view::npos) {
      report.Warn(u"validusers.txt: line " + number + u" has no tab: it never matches");
      continue;
    }
    const std::u16string_view login = line.substr(0, tab);
    if (tab + 1 == line.size()) {
      report.Warn(u"validusers.txt: line " + number + u" names no site user: it is ignored");
      continue;
    }
    // Asks the programs' own lookup, over the whole text, what this line's login gives. If
    // "a<TAB>X" stands before "a<TAB>Y" and the lookup gives X, the second line differs and is
    // warned about. A repeat with the same site user compares equal and is counted.
    const std::optional<std::u16string> found = toolkit::FindSiteUserName(text, login);
    if (!found) {
      report.Warn(u"validusers.txt: line " + number + u": the login " + std::u16string(login) +
                  u" never matches (its non-ASCII letters match only when written in upper "
                  u"case)");
    } else if (*found != line.substr(tab + 1)) {
      report.Warn(u"validusers.txt: line " + number + u": the login " + std::u16string(login) +
                  u" is given by an earlier line");
    } else {
      ++logins;
    }
  }
  if (loneLineFeed)
    report.Warn(u"validusers.txt: lines end in LF alone: a site user name runs on to the next "
                u"CR LF (end every line with CR LF)");
  if (!HasMark(list.bytes) &&
      std::any_of(list.bytes.begin(), list.bytes.end(),
                  [](char c) { return c == '+' || static_cast<unsigned char>(c) >= 0x80; }))
    report.Warn(u"validusers.txt: 8-bit text with '+' or non-ASCII bytes, which do not read as "
                u"written in UTF-7 (save it as UTF-16LE with byte-order mark)");
  // Given even after warnings. The count holds only lines whose lookup returned their own site
  // user, so a list of faulty lines shows 0 logins.
  report.Ok(u"validusers.txt: " + EncodingOf(list.bytes) + u", " +
            platform::Widen(std::to_string(logins)) +
            (logins == 1 ? u" login" : u" logins") +
            (logins == 0 ? u": no web login maps to a site user" : u""));
}

}  // namespace bnsite

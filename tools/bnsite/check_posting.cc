// The password file and the update folder, read as formpost reads them.
#include <chrono>
#include <string>

#include "formpost/password_file.h"
#include "formpost/passwords.h"
#include "platform/accounts.h"
#include "platform/file_time.h"
#include "platform/platform.h"
#include "platform/unicode.h"
#include "tools/bnforms/form_files.h"
#include "tools/bnpasswd/password_lines.h"
#include "tools/bnsite/site_check.h"
#include "toolkit/fixed_names.h"

namespace bnsite {
namespace {

// What formpost names the file it writes a post into before the post is complete; a killed
// post leaves one behind.
constexpr std::u16string_view kPartialPrefix = u".BNC-partial-";
// In nanoseconds, the unit of `now` in CheckUpdateFolder: 86,400,000,000,000. The LL makes the
// whole product 64-bit, as it is too large for 32 bits.
constexpr std::int64_t kDay = 24LL * 60 * 60 * 1000 * 1000 * 1000;

// Only 1 takes the singular, so zero reads as "0 users".
std::u16string Count(std::size_t count, std::u16string_view one, std::u16string_view many) {
  return platform::Widen(std::to_string(count)) + u" " + std::u16string(count == 1 ? one : many);
}

// Uses two readers: bnpasswd's strict parser decides whether the file is well formed and names the
// users, then formpost's own lookup finds the stored texts of each.
void CountUsers(std::string_view bytes, Report& report) {
  const std::optional<bnpasswd::PasswordLines> lines = bnpasswd::ParsePasswordLines(bytes);
  if (!lines) {
    report.Warn(u"Passwrd: not a clean password file (odd length, U+0000, a lone surrogate or a "
                u"line without a tab): formpost may miss lines and bnpasswd will not change it");
    return;
  }
  const std::vector<std::u16string> users = bnpasswd::UserIds(*lines);
  // An empty file, or one with only a mark or blank lines, parses without error and ends up here,
  // not in the warning above.
  if (users.empty()) {
    report.Ok(u"Passwrd: no users: formpost refuses every poster until users are added with "
              u"bnpasswd");
    return;
  }
  std::size_t hash = 0, e2 = 0, legacy = 0;
  // UserIds gives each id once, so no user's texts are counted twice. One user may have several
  // stored texts, so the counts by form can add up to more than the number of users.
  for (const std::u16string& user : users) {
    for (const std::u16string& stored : formpost::StoredTextsOf(bytes, user)) {
      switch (formpost::KindOfStoredText(stored)) {
        case formpost::StoredKind::kHash:
          ++hash;
          break;
        case formpost::StoredKind::kE2:
          ++e2;
          break;
        case formpost::StoredKind::kLegacy:
          ++legacy;
          break;
      }
    }
  }
  report.Ok(u"Passwrd: " + Count(users.size(), u"user", u"users") + u"; stored forms: " +
            Count(e2, u"e2 text", u"e2 texts") + u", " + Count(hash, u"hash", u"hashes") + u", " +
            Count(legacy, u"legacy text", u"legacy texts"));
}

}  // namespace

// A missing file and an unusable one are both errors, but with opposite effects: the first lets
// every poster in, the second keeps every poster out. Only kRead leaves the switch, so the bytes
// are used only after a successful read.
void CheckPasswordFile(const CheckContext& site, Report& report) {
  const formpost::PasswordFileAt file = formpost::ReadPasswordFileIn(site.folder);
  switch (file.read.status) {
    case formpost::PasswordFileRead::Status::kMissing:
      report.Error(u"Passwrd: missing: formpost accepts every poster (bnpasswd -c makes it)");
      return;
    case formpost::PasswordFileRead::Status::kUnusable:
      report.Error(
          u"Passwrd: " +
          (platform::ExamineTarget(file.path).kind == platform::EntryStatus::Kind::kFolder
               ? std::u16string(u"a folder in its place")
               : u"cannot be read" + Reason(file.error)) +
          u": formpost refuses every poster");
      return;
    case formpost::PasswordFileRead::Status::kRead:
      break;
  }
  // Reported without a return, as the bytes are at hand and the users can still be counted.
  if (const std::u16string problem = AccessProblem(site, file.path, false); !problem.empty())
    report.Error(u"Passwrd" + problem + u": formpost refuses every poster");
  CountUsers(file.read.bytes, report);
}

// A missing folder is only a warning, since formpost can make it; something else in its place is
// an error. Both end the check, as there is nothing to list.
void CheckUpdateFolder(const CheckContext& site, Report& report) {
  const std::u16string folder = toolkit::FixedNamePath(site.prefix, u"BN_HTML_UPDATE");
  const platform::EntryStatus entry = platform::ExamineTarget(folder);
  if (entry.kind == platform::EntryStatus::Kind::kMissing) {
    report.Warn(u"BN_HTML_UPDATE: missing: formpost makes it at the first post when it may "
                u"write the site folder (bnsite init makes it for the web server's account)");
    return;
  }
  if (entry.kind != platform::EntryStatus::Kind::kFolder) {
    report.Error(u"BN_HTML_UPDATE: not a folder: formpost can write no posted form");
    return;
  }
  // The last argument is true here and false in the other checks, because posted forms have to be
  // written into this folder and not just read.
  if (const std::u16string problem = AccessProblem(site, folder, true); !problem.empty())
    report.Error(u"BN_HTML_UPDATE" + problem + u": formpost can write no posted form");

  // Two listings are needed: one gives the forms waiting for import, the other the raw entries
  // among which the partial files are looked for.
  const std::optional<std::vector<bnforms::FormFile>> forms = bnforms::ListPostedForms(folder);
  const std::optional<std::vector<platform::FolderEntry>> entries = platform::ListFolder(folder);
  if (!forms || !entries) {
    report.Error(u"BN_HTML_UPDATE: cannot be listed");
    return;
  }
  std::size_t stale = 0;
  // Nanoseconds since the clock's epoch, so that the file times can be subtracted directly.
  const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  for (const platform::FolderEntry& partial : *entries) {
    if (!std::u16string_view(partial.name).starts_with(kPartialPrefix)) continue;
    const auto modified = platform::ModificationTime(bnforms::FolderPrefix(folder) + partial.name);
    // A file whose time cannot be had, perhaps because it went away after the listing, is not
    // counted. A time exactly one day old or in the future is not stale either.
    if (modified && now - *modified > kDay) ++stale;
  }
  if (stale > 0)
    report.Warn(u"BN_HTML_UPDATE: " + Count(stale, u"temporary", u"temporaries") +
                u" of killed posts, older than a day (.BNC-partial-*: the next post removes them)");
  report.Ok(u"BN_HTML_UPDATE: " + Count(forms->size(), u"posted form waits", u"posted forms wait") +
            u" for import");
}

}  // namespace bnsite

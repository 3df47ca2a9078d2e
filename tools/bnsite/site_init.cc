/*
 * Lays out a site folder in steps that share one Layout, which carries the path prefix, the
 * account to give things to and the growing Report. InitSite settles the owner and the servers
 * before it touches the disk, then makes the folder and its entries. Each entry first passes
 * through FreePath, so an existing one is reported and skipped. Once the site folder is there, a
 * failed step is recorded and the later steps still run, so one run can report several problems.
 */
#include "tools/bnsite/site_init.h"

#include <optional>
#include <string>

#include "formpost/utf16le.h"
#include "platform/accounts.h"
#include "platform/platform.h"
#include "platform/unicode.h"
#include "tools/bnsite/site_check.h"
#include "toolkit/fixed_names.h"
#include "toolkit/text.h"

namespace bnsite {
namespace {

// The UTF-16LE byte order mark. A file holding only these two bytes is an empty text whose
// encoding is already fixed.
constexpr std::string_view kMark = "\xFF\xFE";
constexpr std::uint32_t kPublicFile = 0644;   // read by every program, changed by the admin
constexpr std::uint32_t kSecretFile = 0640;   // the password file: the web server's group reads
constexpr std::uint32_t kUpdateFolder = 0700;  // only the web server's account writes posts

// The state of one init run; the helpers add their findings to its report, which InitSite moves
// out at each return.
struct Layout {
  std::u16string folder;
  std::u16string prefix;
  std::optional<platform::Account> owner;  // --owner, when ownership can be given
  Report report;
};

// The path of a fixed name in the site folder, or empty when an entry of that name exists in
// any letter case (then it is reported and kept).
std::u16string FreePath(Layout& site, std::u16string_view name) {
  const std::u16string path = toolkit::FixedNamePath(site.prefix, name);
  // Only a missing entry frees the name: a folder or any other kind of entry in its place also
  // counts as existing.
  if (platform::ExamineEntry(path).kind == platform::EntryStatus::Kind::kMissing)
    return path;
  site.report.Add(Level::kKept, path + u": exists, left as it is");
  return {};
}

// Makes the file; the path made, or empty.
std::u16string MakeFile(Layout& site, std::u16string_view name, std::string_view content,
                        std::uint32_t mode, std::u16string_view what) {
  const std::u16string path = FreePath(site, name);
  // FreePath has already reported the kept entry, so nothing is added here. Callers see the same
  // empty result for a kept entry and a failed write.
  if (path.empty()) return {};
  if (const platform::ErrorCode error = platform::WriteNewFile(path, content, mode)) {
    site.report.Error(u"cannot make " + path + Reason(error));
    return {};
  }
  site.report.Add(Level::kMade, path + u": " + std::u16string(what));
  return path;
}

// The names go in without escaping, so each must already be plain. For "www" and "localhost" the
// result is "SERVER=www;" and "SERVER=localhost;", each followed by CR LF.
std::string AllowListBytes(const std::vector<std::u16string>& servers) {
  // Plain ASCII without '+': the one encoding that formpost and pageserve (UTF-7 or UTF-16)
  // and sitefind (8-bit) all read alike.
  std::string bytes;
  for (const std::u16string& server : servers) bytes += "SERVER=" + platform::Utf16ToUtf8(server) + ";\r\n";
  return bytes;
}

std::u16string Joined(const std::vector<std::u16string>& names) {
  std::u16string text;
  // The separator goes in front of a name once the text has content, so "www" and "intranet" give
  // "www, intranet" with no comma at either end.
  for (const std::u16string& name : names) text += (text.empty() ? u"" : u", ") + name;
  return text;
}

// The servers to allow: those named, else the machine's host name (said so).
std::optional<std::vector<std::u16string>> ServersToAllow(const Command& command, Report& report) {
  if (!command.allow.empty()) return command.allow;
  const std::optional<std::u16string> host = platform::HostName();
  // The host name comes from the system, so it is tested here before it is written between
  // "SERVER=" and ";". Names from --allow are returned above without this test.
  if (!host || !IsPlainServerName(*host)) {
    report.Error(u"the machine's host name cannot be used: name the servers with --allow");
    return std::nullopt;
  }
  report.Warn(u"no --allow: BRENNICOR.SEC allows this machine's host name " + *host +
              u" only; the web server must pass it as SERVER_NAME");
  return std::vector<std::u16string>{*host};
}

// Makes the folder in three steps: create, limit the mode, then hand it over. A failure ends the
// sequence with an error and leaves in place what was already made, so the next run will report
// that folder as kept.
void MakeUpdateFolder(Layout& site, const Command& command) {
  const std::u16string path = FreePath(site, u"BN_HTML_UPDATE");
  if (path.empty()) return;
  if (const platform::ErrorCode error = platform::CreateFolder(path)) {
    site.report.Error(u"cannot make " + path + Reason(error));
    return;
  }
  // The mode is set before the owner changes, so the folder is already limited to its owner when
  // the account receives it.
  if (const platform::ErrorCode error = platform::SetPermissions(path, kUpdateFolder)) {
    site.report.Error(u"cannot limit " + path + u" to its owner" + Reason(error));
    return;
  }
  if (site.owner) {
    if (const platform::ErrorCode error = platform::SetOwner(path, *site.owner)) {
      site.report.Error(u"cannot give " + path + u" to " + *command.owner + Reason(error));
      return;
    }
    site.report.Add(Level::kMade, path + u": the update folder, written by " + *command.owner +
                                      u" only");
    return;
  }
  site.report.Add(Level::kMade, path + u": the update folder, written by its owner only");
  // An owner was named but site.owner is empty: this process may not change owners, because
  // InitSite returns early for an unknown account. The warning therefore gives the commands that
  // root has to run.
  if (command.owner) {
    site.report.Warn(u"not run as root: the update folder and Passwrd stay yours; formpost, "
                     u"running as " + *command.owner + u", can neither write posts nor read the "
                     u"password file until root gives them to " + *command.owner +
                     u" (chown " + *command.owner + u" BN_HTML_UPDATE; chgrp " + *command.owner +
                     u" Passwrd)");
  } else if (platform::MayChangeOwners()) {
    site.report.Warn(u"no --owner: " + path + u" belongs to you; name the web server's account "
                     u"with --owner so that formpost can write it");
  }
}

}  // namespace

Report InitSite(const Command& command) {
  Layout site;
  site.folder = command.folder;
  site.prefix = command.folder;
  if (!toolkit::EndsInSeparator(site.prefix)) site.prefix.push_back(platform::kFolderSeparator);
  // The account is looked up only when ownership can really be given. Otherwise site.owner stays
  // empty, the run goes on, and MakeUpdateFolder warns about it.
  if (command.owner && platform::MayChangeOwners()) {
    site.owner = platform::FindAccount(*command.owner);
    if (!site.owner) {
      site.report.Error(u"--owner " + *command.owner + u": no such account; nothing was made");
      return std::move(site.report);
    }
  }
  // Decided before the folder is created, so a host name that cannot be used leaves nothing behind
  // on disk.
  const std::optional<std::vector<std::u16string>> servers = ServersToAllow(command, site.report);
  if (!servers) return std::move(site.report);

  // An existing folder is accepted without a finding, and its own mode and owner are not changed.
  switch (platform::ExamineTarget(site.folder).kind) {
    case platform::EntryStatus::Kind::kFolder:
      break;
    case platform::EntryStatus::Kind::kMissing:
      if (const platform::ErrorCode error = platform::CreateFolder(site.folder)) {
        site.report.Error(u"cannot make " + site.folder + Reason(error));
        return std::move(site.report);
      }
      site.report.Add(Level::kMade, site.folder + u": the site folder");
      break;
    default:
      site.report.Error(site.folder + u": exists and is not a folder");
      return std::move(site.report);
  }

  // The returned path is not needed here; a kept or failed allow-list is already in the report and
  // does not stop the steps below.
  MakeFile(site, u"BRENNICOR.SEC", AllowListBytes(*servers), kPublicFile,
           u"the allow-list, allowing " + Joined(*servers));
  const std::u16string passwords =
      MakeFile(site, u"Passwrd", kMark, kSecretFile,
               u"the password file, without users: every poster is refused until bnpasswd adds "
               u"users");
  // The path is empty when Passwrd was kept or could not be made, so the group of an existing
  // password file is never changed.
  if (!passwords.empty() && site.owner) {
    // Read by formpost as the web server's account, through its group; changed by the admin.
    const platform::Account keeper{platform::CurrentAccount().user, site.owner->group, {}};
    // Only the group changes hands: the user stays the account running init, and mode 0640 lets
    // the group read but not write.
    if (const platform::ErrorCode error = platform::SetOwner(passwords, keeper))
      site.report.Error(u"cannot give " + passwords + u" to the group of " + *command.owner +
                        Reason(error));
  }
  if (command.html) {
    // The file holds the mark and the folder name with no line end: "www" becomes FF FE 77 00 77
    // 00 77 00.
    std::string bytes(kMark);
    formpost::AppendUtf16Le(bytes, *command.html);
    MakeFile(site, u"htmlpath", bytes, kPublicFile, u"names the HTML folder " + *command.html);
    // Tested even when htmlpath was kept, and against the folder given now. It is only a warning,
    // so it does not affect the exit status.
    if (!platform::ListFolder(*command.html))
      site.report.Warn(*command.html + u" cannot be listed: pageserve will find no page there");
  }
  if (command.users)
    MakeFile(site, u"validusers.txt", kMark, kPublicFile,
             u"the valid-users list, empty (UTF-16LE: login, tab, site user name, CR LF)");
  MakeUpdateFolder(site, command);
  return std::move(site.report);
}

}  // namespace bnsite

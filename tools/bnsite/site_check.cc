/*
 * Runs the check as a chain of parts that share one CheckContext and append to one Report.
 * CheckSite fills the context before the first part, because the parts take it as const, and
 * closes with a summary that depends on the findings so far.
 */
#include "tools/bnsite/site_check.h"

#include "platform/platform.h"
#include "toolkit/site.h"
#include "toolkit/text.h"

namespace bnsite {

std::u16string Reason(std::uint32_t error) {
  if (error == 0) return u" (its size cannot be determined)";
  return u" (" + platform::ErrorMessage(error) + u")";
}

std::u16string AccessProblem(const CheckContext& site, std::u16string_view path, bool write) {
  // With no account there is nothing to test, so an empty result can mean "not checked" as well as
  // "no problem".
  if (!site.webUser) return {};
  const platform::EntryStatus entry = platform::ExamineTarget(path);
  if (entry.kind == platform::EntryStatus::Kind::kMissing) return {};
  const bool allowed =
      write ? platform::MayWrite(entry, *site.webUser) : platform::MayRead(entry, *site.webUser);
  if (allowed) return {};
  return (write ? u" is not writable by " : u" is not readable by ") + *site.webUserName;
}

Report CheckSite(const Command& command) {
  Report report;
  CheckContext site;
  site.folder = command.folder;
  site.prefix = command.folder;
  // "/srv/site" becomes "/srv/site/", so that names can be appended directly; a folder given with
  // its separator stays unchanged.
  if (!toolkit::EndsInSeparator(site.prefix)) site.prefix.push_back(platform::kFolderSeparator);
  site.server = command.server;
  site.webUserName = command.owner;

  if (platform::ExamineTarget(site.folder).kind != platform::EntryStatus::Kind::kFolder) {
    report.Error(site.folder + u": not a folder");
    return report;
  }
  if (command.owner) {
    site.webUser = platform::FindAccount(*command.owner);
    // webUser stays empty in this case, so AccessProblem returns empty for every path while the
    // rest of the check goes on.
    if (!site.webUser)
      report.Warn(u"--web-user " + *command.owner +
                  u": no such account here; what it may read and write is not checked");
  }
  CheckAllowList(site, report);
  CheckValidUsers(site, report);
  CheckHtmlFolder(site, report);
  CheckPasswordFile(site, report);
  CheckUpdateFolder(site, report);
  if (toolkit::IsDebugEnabled(site.prefix)) {
    report.Warn(u"debug: present: the site's trace is on; formpost and pageserve write the "
                u"environment and the site's folders into every page (remove it)");
  }
  // Warnings do not hold this line back, but a single error does.
  if (!report.Failed()) report.Ok(site.folder + u": formpost, pageserve and sitefind can serve it");
  return report;
}

}  // namespace bnsite

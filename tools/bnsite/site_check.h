// bnsite check: what each program will see in a site folder, read with the programs' own
// readers, one finding per line.
#pragma once

#include <optional>
#include <string>

#include "platform/accounts.h"
#include "tools/bnsite/command_line.h"
#include "tools/bnsite/findings.h"

namespace bnsite {

// The site folder to check and what to check it for.
struct CheckContext {
  std::u16string folder;  // as given
  std::u16string prefix;  // the folder text with a separator at its end
  std::optional<std::u16string> server;       // --server: the SERVER_NAME to try
  std::optional<std::u16string> webUserName;  // --web-user
  std::optional<platform::Account> webUser;   // its account, when it has one
};

Report CheckSite(const Command& command);

// The parts of the check, each adding its findings.
void CheckAllowList(const CheckContext& site, Report& report);
void CheckValidUsers(const CheckContext& site, Report& report);
void CheckHtmlFolder(const CheckContext& site, Report& report);
void CheckPasswordFile(const CheckContext& site, Report& report);
void CheckUpdateFolder(const CheckContext& site, Report& report);

// " (the system's words for the code)", or " (its size cannot be determined)" for code 0.
std::u16string Reason(std::uint32_t error);

// When --web-user names an account that may not read (or, `write`, write) the entry: the
// words that say so (" is not readable by www-data"); else empty.
std::u16string AccessProblem(const CheckContext& site, std::u16string_view path, bool write);

}  // namespace bnsite

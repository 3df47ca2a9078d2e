// Runs a program as an unprivileged user (uid and gid 65534), for the cases where permissions
// must bite: the tests run as root in CI, and root reads and writes everything.
#pragma once

#include <string>

#include "tests/cgi/harness/harness.h"

namespace hostile {

// Empty when the programs can be run as the unprivileged user; else why not (for GTEST_SKIP).
std::string WhyNoUnprivilegedRuns();

// The call with its program started through setpriv as the unprivileged user.
cgitest::Call AsUnprivileged(cgitest::Call call);

}  // namespace hostile

// A thread's own table of open files on Windows: there is none; handles belong to the process.
#include "platform/platform.h"

namespace platform {

bool UseOwnFileTable() { return false; }

}  // namespace platform

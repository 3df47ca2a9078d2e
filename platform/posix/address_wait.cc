// Sleeping on a word until it changes, on POSIX systems: the C++ library's atomic wait, which on
// Linux is one futex call on the word itself (and no call at all to wake when nobody sleeps).
#include "platform/platform.h"

namespace platform {

void WaitWhileUnchanged(const std::atomic<std::uint32_t>& word, std::uint32_t seen) {
  word.wait(seen, std::memory_order_relaxed);
}

void WakeOneWaiting(std::atomic<std::uint32_t>& word) { word.notify_one(); }

void WakeAllWaiting(std::atomic<std::uint32_t>& word) { word.notify_all(); }

}  // namespace platform

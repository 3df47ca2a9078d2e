// Sleeping on a word until it changes, on Windows: the system's wait on an address. The C++
// library's atomic wait has no system wait to build on here; its stand-in checks the word and
// then sleeps without holding off a wake in between, so a wake that came in that gap was lost
// and a threaded search could wait for ever.
#include "platform/win32/windows_api.h"

#include "platform/platform.h"

namespace platform {

void WaitWhileUnchanged(const std::atomic<std::uint32_t>& word, std::uint32_t seen) {
  static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
  ::WaitOnAddress(const_cast<std::atomic<std::uint32_t>*>(&word), &seen, sizeof seen, INFINITE);
}

void WakeOneWaiting(std::atomic<std::uint32_t>& word) { ::WakeByAddressSingle(&word); }

void WakeAllWaiting(std::atomic<std::uint32_t>& word) { ::WakeByAddressAll(&word); }

}  // namespace platform

// Sleeping until an atomic value changes, and waking the threads that sleep on it.
//
// Where the C++ library sleeps on the value's own address (futexes on Linux), std::atomic's wait
// and notify do this directly. The library of the Windows build (MinGW-w64 GCC 12) sleeps on a
// condition variable shared by many addresses and checks the value without holding its mutex,
// so a notify that falls between the check and the sleep is lost and the waiter never wakes.
// There the waits and wakes go through a mutex and condition variable of this object, and every
// wake reaches all sleepers, each of which looks at its own value again.
#pragma once

#include <atomic>

#ifdef _WIN32
#include <condition_variable>
#include <mutex>
#endif

namespace sitefind {

class ChangeWaiter {
 public:
  // Returns once `value` no longer holds `old` (at once when it does not).
  template <typename T>
  void WaitWhile(const std::atomic<T>& value, T old) {
#ifdef _WIN32
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return value.load(std::memory_order_acquire) != old; });
#else
    value.wait(old, std::memory_order_acquire);
#endif
  }

  // Wakes one thread waiting on `value`, after the new value is stored.
  template <typename T>
  void WakeOne(std::atomic<T>& value) {
#ifdef _WIN32
    WakeEverySleeper();
    (void)value;
#else
    value.notify_one();
#endif
  }

  // Wakes every thread waiting on `value`, after the new value is stored.
  template <typename T>
  void WakeAll(std::atomic<T>& value) {
#ifdef _WIN32
    WakeEverySleeper();
    (void)value;
#else
    value.notify_all();
#endif
  }

 private:
#ifdef _WIN32
  void WakeEverySleeper() {
    // Taking the mutex orders this wake after any waiter's look at its value.
    { const std::lock_guard<std::mutex> lock(mutex_); }
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
#endif
};

}  // namespace sitefind

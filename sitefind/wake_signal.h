// Where threads sleep until another thread tells them that the state they wait on, guarded by a
// mutex, may have changed.
//
// It takes the place of a condition variable because telling never waits: a condition
// variable's signal may have to wait until earlier sleepers have left it, and the thread that
// fills batches for all the others was found to spend a third of its time so (notifies of 0.2
// to 0.4 ms each while 15 threads match), with the others starved meanwhile. Here a telling
// thread counts once and wakes one sleeper (or all) with one system call, and none when
// nobody sleeps.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/platform.h"

namespace sitefind {

class WakeSignal {
 public:
  // With `lock` (a std::unique_lock) held: returns once `ready()` is true, sleeping meanwhile
  // with the lock released. A Notify after the state changed wakes it; so does none other.
  template <class Lock, class Ready>
  void Wait(Lock& lock, Ready ready) {
    while (!ready()) {
      // Taken while the lock is held, so a change made before is seen by `ready()` and a
      // change made after it moves the count on and so ends the sleep.
      const std::uint32_t ticket = count_.load(std::memory_order_relaxed);
      lock.unlock();
      platform::WaitWhileUnchanged(count_, ticket);
      lock.lock();
    }
  }

  // After the state changed (with or without the lock held): wakes one sleeper, or all. The
  // count moves on in full order, so that the check for sleepers cannot come before it.
  void NotifyOne() {
    count_.fetch_add(1);
    platform::WakeOneWaiting(count_);
  }
  void NotifyAll() {
    count_.fetch_add(1);
    platform::WakeAllWaiting(count_);
  }

 private:
  std::atomic<std::uint32_t> count_{0};
};

}  // namespace sitefind

// Threads that sleep on a wake signal are woken by every change that is told, however close the
// telling comes to the sleep.
#include "sitefind/wake_signal.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace sitefind {
namespace {

// Two threads hand a turn back and forth, each telling the other right after its change and
// sleeping at once: a wake that falls between a sleeper's check and its sleep, if lost, leaves
// both asleep for good (the test then runs into its time limit). The C++ library's own atomic
// wait lost such wakes on Windows.
TEST(WakeSignal, NoTurnHandedOverIsMissed) {
  constexpr int kTurns = 20000;
  std::mutex mutex;
  WakeSignal toFirst;
  WakeSignal toSecond;
  int turn = 0;  // even: the first thread's move; odd: the second's
  auto play = [&](int parity, WakeSignal& mine, WakeSignal& other) {
    std::unique_lock<std::mutex> lock(mutex);
    while (turn < kTurns) {
      mine.Wait(lock, [&] { return turn % 2 == parity || turn >= kTurns; });
      if (turn >= kTurns) break;
      ++turn;
      lock.unlock();
      other.NotifyOne();
      lock.lock();
    }
    other.NotifyAll();
  };
  std::thread second([&] { play(1, toSecond, toFirst); });
  play(0, toFirst, toSecond);
  second.join();
  EXPECT_EQ(turn, kTurns);
}

}  // namespace
}  // namespace sitefind

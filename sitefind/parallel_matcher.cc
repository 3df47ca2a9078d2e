#include "sitefind/parallel_matcher.h"

#include <algorithm>
#include <limits>
#include <new>
#include <system_error>
#include <utility>

namespace sitefind {
namespace {

// The value of `taken_` once no thread may take a page.
constexpr std::size_t kNoMorePages = std::numeric_limits<std::size_t>::max();

}  // namespace

// No lock is shared: under a busy processor a thread that is switched out while it holds a
// lock stops every other one, so the queue is kept with atomic counters and flags instead.

ParallelMatcher::ParallelMatcher(const SearchQuery& query, unsigned threads, std::size_t window,
                                 HitSink onHit)
    : query_(query),
      onHit_(std::move(onHit)),
      window_(std::max<std::size_t>(window, 1)),
      slots_(std::make_unique<Slot[]>(window_)) {
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) {
    try {
      threads_.emplace_back([this] { MatchPages(); });
    } catch (const std::system_error&) {
      // The system gives no more threads (a process or memory limit): match with those started.
      break;
    }
  }
  alone_ = threads_.empty();
}

ParallelMatcher::~ParallelMatcher() {
  // The threads still match every page offered; none is handed back.
  stopping_.store(true);
  signal_.fetch_add(1);
  waiter_.WakeAll(signal_);
  for (std::thread& thread : threads_) thread.join();
}

void ParallelMatcher::Offer(std::string path) {
  HandBack();
  const std::size_t index = offered_.load(std::memory_order_relaxed);
  while (!alone_ && index - handedBack_ == window_) MakeRoom();
  if (alone_) {
    // Every page offered before is handed back.
    if (const auto hit = ownMatcher_.MatchFile(path, query_)) onHit_(path, *hit);
    return;
  }
  Slot& slot = SlotOf(index);
  slot.path = std::move(path);
  slot.hit.reset();
  slot.done.store(kPending, std::memory_order_relaxed);
  offered_.store(index + 1, std::memory_order_release);
  signal_.fetch_add(1, std::memory_order_release);
  waiter_.WakeOne(signal_);
}

void ParallelMatcher::Finish() {
  HandBack();
  while (handedBack_ < offered_.load(std::memory_order_relaxed)) MakeRoom();
}

void ParallelMatcher::MakeRoom() {
  // The oldest page is not finished yet (else it would have been handed back). Waking for every
  // page would cost a thread switch per page, so wait for the page half a queue further on,
  // unless that one is finished already.
  const std::size_t offered = offered_.load(std::memory_order_relaxed);
  std::size_t waitFor = std::min(handedBack_ + window_ / 2, offered - 1);
  if (SlotOf(waitFor).done.load(std::memory_order_acquire) != kPending) waitFor = handedBack_;
  waiter_.WaitWhile(SlotOf(waitFor).done, kPending);
  HandBack();
}

void ParallelMatcher::HandBack() {
  const std::size_t offered = offered_.load(std::memory_order_relaxed);
  while (handedBack_ < offered) {
    const int done = SlotOf(handedBack_).done.load(std::memory_order_acquire);
    if (done == kPending) return;
    if (done == kTooLarge) return MatchAlone();
    // Only this thread reuses a slot, and only after handing it back.
    const Slot& slot = SlotOf(handedBack_);
    ++handedBack_;
    if (slot.hit) onHit_(slot.path, *slot.hit);
  }
}

void ParallelMatcher::MatchAlone() {
  // From here no thread takes a page: the pages from `firstUntaken` on are matched here.
  const std::size_t firstUntaken = taken_.exchange(kNoMorePages);
  stopping_.store(true);
  signal_.fetch_add(1);
  waiter_.WakeAll(signal_);
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  alone_ = true;

  const std::size_t offered = offered_.load(std::memory_order_relaxed);
  for (; handedBack_ < offered; ++handedBack_) {
    Slot& slot = SlotOf(handedBack_);
    if (handedBack_ >= firstUntaken || slot.done.load(std::memory_order_relaxed) == kTooLarge) {
      slot.hit = ownMatcher_.MatchFile(slot.path, query_);
    }
    if (slot.hit) onHit_(slot.path, *slot.hit);
  }
}

void ParallelMatcher::MatchPages() {
  PageMatcher matcher;
  while (true) {
    const unsigned signal = signal_.load(std::memory_order_acquire);
    std::size_t index = taken_.load(std::memory_order_relaxed);
    if (index < offered_.load(std::memory_order_acquire)) {
      // The page is published; take it unless another thread was quicker.
      if (!taken_.compare_exchange_weak(index, index + 1, std::memory_order_relaxed)) continue;
      Slot& slot = SlotOf(index);
      int outcome = kMatched;
      try {
        slot.hit = matcher.MatchFileOrThrow(slot.path, query_);
      } catch (const std::bad_alloc&) {
        outcome = kTooLarge;  // matched again on the offering thread, alone
      }
      slot.done.store(outcome, std::memory_order_release);
      waiter_.WakeOne(slot.done);
      continue;
    }
    if (stopping_.load()) return;
    waiter_.WaitWhile(signal_, signal);
  }
}

}  // namespace sitefind

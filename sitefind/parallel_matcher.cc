#include "sitefind/parallel_matcher.h"

#include <algorithm>
#include <utility>

#include "sitefind/page_matcher.h"

namespace sitefind {

ParallelMatcher::ParallelMatcher(const SearchQuery& query, unsigned threads, std::size_t window,
                                 HitSink onHit)
    : query_(query), onHit_(std::move(onHit)), slots_(window == 0 ? 1 : window) {
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { MatchPages(); });
}

ParallelMatcher::~ParallelMatcher() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    // Pages not yet taken are dropped; those being matched are finished first.
    offered_ = taken_;
  }
  pageOffered_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void ParallelMatcher::Offer(std::string path) {
  std::unique_lock<std::mutex> lock(mutex_);
  HandBack(lock);
  while (offered_ - handedBack_ == slots_.size()) MakeRoom(lock);
  Slot& slot = SlotOf(offered_);
  slot.path = std::move(path);
  slot.hit.reset();
  slot.done = false;
  ++offered_;
  lock.unlock();
  pageOffered_.notify_one();
}

void ParallelMatcher::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  HandBack(lock);
  while (handedBack_ < offered_) MakeRoom(lock);
}

void ParallelMatcher::MakeRoom(std::unique_lock<std::mutex>& lock) {
  // The oldest page is not finished yet (else it would have been handed back). Waking for every
  // page would cost a thread switch per page, so wait for the page half a queue further on,
  // unless that one is finished already.
  std::size_t waitFor = std::min(handedBack_ + slots_.size() / 2, offered_ - 1);
  if (SlotOf(waitFor).done) waitFor = handedBack_;
  WaitUntilDone(lock, waitFor);
  HandBack(lock);
}

void ParallelMatcher::MatchNext(std::unique_lock<std::mutex>& lock, PageMatcher& matcher) {
  const std::size_t index = taken_++;
  Slot& slot = SlotOf(index);
  lock.unlock();
  std::optional<Hit> hit = matcher.MatchFile(slot.path, query_);
  lock.lock();
  slot.hit = std::move(hit);
  slot.done = true;
  if (index == wakeAt_) pageDone_.notify_one();
}

void ParallelMatcher::WaitUntilDone(std::unique_lock<std::mutex>& lock, std::size_t index) {
  wakeAt_ = index;
  pageDone_.wait(lock, [this, index] { return SlotOf(index).done; });
}

void ParallelMatcher::HandBack(std::unique_lock<std::mutex>& lock) {
  while (handedBack_ < offered_ && SlotOf(handedBack_).done) {
    // Only this thread reuses a slot, and only after handing it back, so the slot can be read
    // without the lock.
    Slot& slot = SlotOf(handedBack_);
    ++handedBack_;
    if (slot.hit) {
      lock.unlock();
      onHit_(slot.path, *slot.hit);
      lock.lock();
    }
  }
}

void ParallelMatcher::MatchPages() {
  PageMatcher matcher;
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    pageOffered_.wait(lock, [this] { return stopping_ || taken_ < offered_; });
    if (taken_ == offered_) return;  // stopping, and nothing is left to take
    MatchNext(lock, matcher);
  }
}

}  // namespace sitefind

// Pages matched on several threads at once and handed back in the order they were offered, so
// the hit lines come out exactly as a walk on one thread writes them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sitefind/match.h"
#include "sitefind/page_matcher.h"
#include "sitefind/report.h"

namespace sitefind {

class ParallelMatcher {
 public:
  using HitSink = std::function<void(const std::string& path, const Hit& hit)>;

  // Starts `threads` matching threads. At most `window` pages are offered and not yet handed
  // back; each thread holds the buffers of one page, so memory does not grow with the site.
  // `onHit` is called on the offering thread only, in offering order.
  ParallelMatcher(const SearchQuery& query, unsigned threads, std::size_t window, HitSink onHit);
  // Stops the threads; pages not yet handed back are dropped.
  ~ParallelMatcher();

  ParallelMatcher(const ParallelMatcher&) = delete;
  ParallelMatcher& operator=(const ParallelMatcher&) = delete;

  // Queues the page. First hands back every page at the head of the queue that is finished,
  // and waits for the oldest one while the window is full.
  void Offer(std::string path);

  // Waits for every page offered and hands each back.
  void Finish();

 private:
  struct Slot {
    std::string path;
    std::optional<Hit> hit;
    bool done = false;
  };

  // The loop of a matching thread.
  void MatchPages();
  // Takes the next page offered and matches it.
  void MatchNext(std::unique_lock<std::mutex>& lock, PageMatcher& matcher);
  // Waits until pages can be handed back, then hands back what is finished.
  void MakeRoom(std::unique_lock<std::mutex>& lock);
  // Hands back the finished pages at the head of the queue.
  void HandBack(std::unique_lock<std::mutex>& lock);
  // Waits until the page of this index (offered, not yet handed back) is matched.
  void WaitUntilDone(std::unique_lock<std::mutex>& lock, std::size_t index);
  Slot& SlotOf(std::size_t index) { return slots_[index % slots_.size()]; }

  const SearchQuery& query_;
  HitSink onHit_;
  std::vector<Slot> slots_;

  std::mutex mutex_;
  std::condition_variable pageOffered_;
  std::condition_variable pageDone_;
  std::size_t offered_ = 0;     // pages offered so far
  std::size_t taken_ = 0;       // pages a thread has taken to match
  std::size_t handedBack_ = 0;  // pages handed back, in order
  std::size_t wakeAt_ = 0;      // the page whose end the offering thread waits for
  bool stopping_ = false;

  std::vector<std::thread> threads_;
};

}  // namespace sitefind

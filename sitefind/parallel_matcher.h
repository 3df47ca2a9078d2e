// Pages matched on several threads at once and handed back in the order they were offered, so
// the hit lines come out exactly as a walk on one thread writes them.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sitefind/change_waiter.h"
#include "sitefind/match.h"
#include "sitefind/page_matcher.h"
#include "sitefind/report.h"

namespace sitefind {

class ParallelMatcher {
 public:
  using HitSink = std::function<void(const std::string& path, const Hit& hit)>;

  // Starts `threads` matching threads, or as many as the system gives (none: every page is
  // matched on the offering thread). At most `window` pages are offered and not yet handed back;
  // each thread holds the buffers of one page, so memory does not grow with the site. `onHit` is
  // called on the offering thread only, in offering order.
  ParallelMatcher(const SearchQuery& query, unsigned threads, std::size_t window, HitSink onHit);
  // Stops the threads once they have matched every page offered; pages not yet handed back are
  // dropped.
  ~ParallelMatcher();

  ParallelMatcher(const ParallelMatcher&) = delete;
  ParallelMatcher& operator=(const ParallelMatcher&) = delete;

  // Queues the page. First hands back every page at the head of the queue that is finished,
  // and waits while the window is full.
  void Offer(std::string path);

  // Waits for every page offered and hands each back.
  void Finish();

 private:
  // One place of the queue. The offering thread writes the path and then publishes the page by
  // raising `offered_`; the matching thread that takes it writes the hit and then sets `done`
  // (to kMatched, or to kTooLarge when the page could not be held beside the other threads').
  static constexpr int kPending = 0;
  static constexpr int kMatched = 1;
  static constexpr int kTooLarge = 2;
  struct Slot {
    std::string path;
    std::optional<Hit> hit;
    std::atomic<int> done{0};
  };

  // The loop of a matching thread.
  void MatchPages();
  // Hands back the finished pages at the head of the queue.
  void HandBack();
  // Waits until pages can be handed back, then hands back what is finished.
  void MakeRoom();
  // A page was too large to hold beside the pages of the other threads: stops the threads (which
  // releases their buffers) and matches every page not yet handed back whose answer is missing
  // on this thread, as the walk on one thread does; so do the pages offered later.
  void MatchAlone();
  Slot& SlotOf(std::size_t index) { return slots_[index % window_]; }

  const SearchQuery& query_;
  HitSink onHit_;
  const std::size_t window_;
  std::unique_ptr<Slot[]> slots_;

  // Written by the offering thread only.
  std::size_t handedBack_ = 0;           // pages handed back, in order
  bool alone_ = false;                   // pages are matched here, not by threads
  PageMatcher ownMatcher_;               // the buffers for matching here
  std::atomic<std::size_t> offered_{0};  // pages published so far
  // Raised with every page published and at the stop; idle matching threads wait on it.
  std::atomic<unsigned> signal_{0};
  std::atomic<bool> stopping_{false};
  // The next page a matching thread may take.
  std::atomic<std::size_t> taken_{0};
  // Sleeps and wakes on `signal_` and the slots' `done`.
  ChangeWaiter waiter_;

  std::vector<std::thread> threads_;
};

}  // namespace sitefind

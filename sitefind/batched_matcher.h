// Pages matched on threads that are started as the work asks, and handed back in the order they
// were offered, so the hit lines come out exactly as a walk on one thread writes them.
//
// The walk hands pages over in batches: one lock and at most one wake per batch, not per page,
// so the walk is not held up by waking matchers even with many threads. Threads are started
// only while batches wait untaken: a small site is matched by the walk's own thread alone.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sitefind/match.h"
#include "sitefind/page_facts.h"
#include "sitefind/page_matcher.h"
#include "sitefind/walk.h"

namespace sitefind {

class BatchedMatcher {
 public:
  // Pages offered together, for each the facts of a hit or nothing, and what the matched hook
  // made of them.
  struct Batch {
    std::vector<WalkedPage> pages;
    std::vector<std::optional<PageFacts>> hits;
    std::string text;
  };
  using BatchSink = std::function<void(const Batch& batch)>;
  using MatchedHook = std::function<void(Batch& batch)>;
  // Work a thread does before it takes a batch, one piece per call: false when there is none.
  using FirstWork = std::function<bool()>;

  // Pages in one batch, and batches offered and not yet handed back, at most. A batch of
  // typical pages is about a megabyte of page text; the queue costs only the paths.
  static constexpr std::size_t kBatchPages = 32;
  static constexpr std::size_t kMostBatches = 64;

  // Starts no thread yet; at most `mostThreads` are started beside the offering thread.
  // `onBatch` is called on the offering thread only, in offering order; `onMatched`, when
  // given, on the thread that matched the batch, as soon as it is matched (so work that does
  // not depend on the order is spread over the threads). `firstWork`, when given, is done by
  // the threads before matching whenever there is some (the walk's folders listed ahead).
  BatchedMatcher(const SearchQuery& query, unsigned mostThreads, BatchSink onBatch,
                 MatchedHook onMatched = {}, FirstWork firstWork = {});
  // Stops the threads once they have matched the batches they took; batches not yet handed
  // back are dropped.
  ~BatchedMatcher();

  BatchedMatcher(const BatchedMatcher&) = delete;
  BatchedMatcher& operator=(const BatchedMatcher&) = delete;

  // Adds the page to the batch being filled; a full batch is queued, the finished batches at
  // the head of the queue are handed back, and while the queue is full this thread waits for
  // the threads, or matches queued batches itself when there is none.
  void Offer(WalkedPage page);
  // Matches and hands back every page offered. An exception thrown while matching a page (out
  // of memory) comes out here or from Offer.
  void Finish();

  // Wakes a waiting thread for the first work; called by the offering thread when there is
  // some new.
  void WakeForFirstWork();

  // Threads started so far.
  std::size_t threadsStarted() const { return threads_.size(); }

 private:
  struct Queued {
    Batch batch;
    bool done = false;
    std::exception_ptr failure;
  };

  // Queues the batch being filled; with `mayStartThread`, starts a thread when they fall behind.
  void Queue(bool mayStartThread);
  void StartThreadIfBehind(std::size_t untaken);
  void HandBack();
  // Matches the next untaken batch on this thread; false when every batch is taken.
  bool MatchOneHere();
  void MatchBatches();
  void Match(PageMatcher& matcher, Queued& queued) const;

  const SearchQuery& query_;
  const unsigned mostThreads_;
  BatchSink onBatch_;
  MatchedHook onMatched_;
  FirstWork firstWork_;
  // Only the offering thread touches these.
  Batch filling_;
  std::optional<PageMatcher> ownMatcher_;

  std::mutex mutex_;
  std::condition_variable batchQueued_;  // a matcher waits for work or the stop
  std::condition_variable batchDone_;    // the offering thread waits for the head batch
  std::deque<Queued> queue_;             // every batch not yet handed back, in order
  std::size_t nextUntaken_ = 0;          // index in `queue_` of the first batch nobody took
  std::size_t firstWorkWakes_ = 0;        // wakes for the first work not yet taken by a thread
  bool stopping_ = false;

  std::vector<std::thread> threads_;
};

}  // namespace sitefind

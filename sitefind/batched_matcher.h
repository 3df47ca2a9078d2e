// Pages matched on threads that are started as the work asks, and handed back in the order they
// were taken from their source, so the hit lines come out exactly as a walk on one thread
// writes them.
//
// Pages go in batches: one lock and at most one wake per batch, not per page. Any thread that
// runs short of batches fills more from the source itself (one thread at a time), until one
// waits for every matching thread, so no single thread feeds all the others and a thread that
// finishes a batch takes the next without sleeping. A thread with nothing to take or fill
// (the queue full behind a slow batch, or the source at its end) helps match the pages of the
// batches others took, one page at a time; so does the thread that runs the search, which
// alone hands the batches back. Threads are started only once the site has turned out large
// and while batches wait untaken: a small site is matched by the running thread alone.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sitefind/match.h"
#include "sitefind/page_facts.h"
#include "sitefind/page_matcher.h"
#include "sitefind/wake_signal.h"
#include "sitefind/walk.h"

namespace sitefind {

class BatchedMatcher {
 public:
  // Pages taken together, for each the facts of a hit or nothing, and what the matched hook
  // made of them.
  struct Batch {
    std::vector<WalkedPage> pages;
    std::vector<std::optional<PageFacts>> hits;
    std::string text;
    std::size_t hitsInText = 0;  // the hits whose lines the hook wrote into the text
  };
  using BatchSink = std::function<void(const Batch& batch)>;
  using MatchedHook = std::function<void(Batch& batch)>;
  // Work a thread does before it takes a batch, one piece per call: false when there is none.
  using FirstWork = std::function<bool()>;
  // Done on the running thread before the first matching thread starts.
  using BeforeThreads = std::function<void()>;
  // The next page, or empty optional once there is none.
  using PageSource = std::function<std::optional<WalkedPage>()>;

  // Pages in one batch, and batches taken and not yet handed back, at most. A batch of
  // typical pages is about a megabyte of page text; the queue costs only the paths.
  static constexpr std::size_t kBatchPages = 32;
  static constexpr std::size_t kMostBatches = 64;
  // Full batches taken before the first thread starts: a site of fewer pages (some 90, a few
  // megabytes) is matched on the running thread alone, each batch as soon as it is taken,
  // since starting a thread and handing pages over would cost it more than it gains. On a
  // large site every batch matched so before the threads start is one thread's time.
  static constexpr std::size_t kBatchesBeforeThreads = 3;

  // `mostThreads` for one thread per processor with the running thread counted (on one or two
  // processors, one each beside it; none on one). The processors are counted when the first
  // thread is wanted, so a small site's search, which starts none, does not ask the system.
  static constexpr unsigned kByProcessors = std::numeric_limits<unsigned>::max();

  // Starts no thread yet; at most `mostThreads` are started beside the running thread.
  // `onBatch` is called on the running thread only, in order; `onMatched`, when given, on the
  // thread that matched the batch, as soon as it is matched (so work that does not depend on
  // the order is spread over the threads). `firstWork`, when given, is done by the threads
  // before matching whenever there is some (the walk's folders listed ahead). Each matching
  // thread has a table of open files of its own where the system gives one, and `beforeThreads`
  // is done before the first starts.
  BatchedMatcher(const SearchQuery& query, unsigned mostThreads, BatchSink onBatch,
                 MatchedHook onMatched = {}, FirstWork firstWork = {},
                 BeforeThreads beforeThreads = {});
  // Stops the threads once they have matched the batches they took.
  ~BatchedMatcher();

  BatchedMatcher(const BatchedMatcher&) = delete;
  BatchedMatcher& operator=(const BatchedMatcher&) = delete;

  // Matches every page `nextPage` gives until it gives none, and hands every batch back. It
  // is called by one thread at a time, any of them. An exception thrown while taking or
  // matching a page (out of memory) or by `onBatch` comes out here, after the batches before
  // it were handed back. Called once.
  void Run(const PageSource& nextPage);

  // Wakes a waiting thread for the first work; called when there is some new.
  void WakeForFirstWork();

  // Threads started so far.
  std::size_t threadsStarted() const { return threads_.size(); }

 private:
  struct Queued {
    explicit Queued(Batch filled) : batch(std::move(filled)), pages(batch.pages.size()) {}
    Batch batch;
    const std::size_t pages;  // in the batch as filled (the hook may let the pages go)
    // The batch is taken by one thread, and any thread with nothing else to do may match its
    // pages beside it, one at a time: the pages claimed so far, and matched so far. A thread
    // claims its first page with the lock held, so the batch stays (it is not done) until
    // that page is counted.
    std::atomic<std::size_t> claimed{0};
    std::atomic<std::size_t> matched{0};
    bool done = false;           // with the lock held, as the failure
    std::exception_ptr failure;  // the first, when a page or the hook failed
  };
  using Lock = std::unique_lock<std::mutex>;
  // What one thread matches with: its page buffer and the folder it opens pages in.
  struct ThreadMatcher {
    explicit ThreadMatcher(const SearchQuery& query, bool ownFileTable = false)
        : pages(query), opener(ownFileTable) {}
    PageMatcher pages;
    PageOpener opener;
  };

  // With the lock held: true when a thread may fill the next batch now.
  bool MayFill() const;
  // With the lock held: true while fewer batches wait untaken than there are matching
  // threads, so a filling thread goes on; and while fewer than half as many do, so a matching
  // thread fills before it takes one, before the batches run out.
  bool FillWanted() const;
  bool RefillWanted() const;
  // With the lock held, released meanwhile: fills the next batch from the source and queues it,
  // and more while other threads wait for work.
  void FillAndQueue(Lock& lock);
  // With the lock held, released meanwhile: matches the first untaken batch.
  void MatchNext(Lock& lock, std::optional<ThreadMatcher>& matcher);
  // A page of a batch claimed by this thread, or no batch.
  struct Claim {
    Queued* batch = nullptr;
    std::size_t page = 0;
  };
  // With the lock held: a page of the earliest taken batch with pages nobody has claimed yet,
  // claimed; else no batch.
  Claim ClaimShared();
  bool Shareable() const;
  // With the lock held, released meanwhile: matches the claimed page and every further one
  // left to claim, and when that completes the batch, finishes it and marks it done.
  void MatchClaimed(Lock& lock, ThreadMatcher* matcher, Queued& queued, std::size_t page);
  // Without the lock: keeps the first failure of the batch.
  void NoteFailure(Queued& queued, std::exception_ptr failure);
  // With the lock held: marks the batch done and wakes the running thread when it waits for
  // the head batches this completes.
  void MarkDone(Queued& queued);
  // With the lock held, released meanwhile: hands back the done batches at the head.
  void HandBack(Lock& lock);
  // With the lock held: true when a thread should be started now.
  bool ThreadWanted() const;
  // With the lock held: the most threads, kByProcessors found out on first use.
  unsigned MostThreads() const;
  void StartThread(Lock& lock);
  void MatchBatches();

  const SearchQuery& query_;
  const unsigned mostThreads_;
  mutable std::optional<unsigned> byProcessors_;  // with the lock held
  BatchSink onBatch_;
  MatchedHook onMatched_;
  FirstWork firstWork_;
  BeforeThreads beforeThreads_;
  // Only the running thread touches these.
  std::optional<ThreadMatcher> ownMatcher_;
  bool noOwnMatcher_ = false;  // there was no room for it
  std::vector<std::thread> threads_;

  std::mutex mutex_;
  WakeSignal batchQueued_;              // a matcher waits for work or the stop
  WakeSignal batchDone_;                // the running thread waits for done head batches
  const PageSource* source_ = nullptr;  // while running
  std::deque<Queued> queue_;            // every batch not yet handed back, in order
  std::size_t nextUntaken_ = 0;         // index in `queue_` of the first batch nobody took
  std::size_t doneAtHead_ = 0;          // batches at the head of `queue_` that are all done
  std::size_t doneAtHeadWanted_ = 0;    // what the running thread waits for, or 0
  std::size_t firstWorkWakes_ = 0;      // wakes for the first work not yet taken by a thread
  std::size_t startedThreads_ = 0;
  std::size_t batchesFilled_ = 0;
  std::size_t liveThreads_ = 0;     // started and able to match
  std::size_t waitingThreads_ = 0;  // threads waiting for work
  bool noMoreThreads_ = false;      // the system gave no more
  bool filling_ = false;            // a thread is taking pages from the source
  bool sourceEnded_ = false;
  std::exception_ptr fillFailure_;  // why the source ended early
  bool stopping_ = false;
};

}  // namespace sitefind

#include "sitefind/batched_matcher.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/platform.h"

namespace sitefind {

BatchedMatcher::BatchedMatcher(const SearchQuery& query, unsigned mostThreads, BatchSink onBatch,
                               MatchedHook onMatched, FirstWork firstWork,
                               BeforeThreads beforeThreads)
    : query_(query),
      mostThreads_(mostThreads),
      onBatch_(std::move(onBatch)),
      onMatched_(std::move(onMatched)),
      firstWork_(std::move(firstWork)),
      beforeThreads_(std::move(beforeThreads)) {}

BatchedMatcher::~BatchedMatcher() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  batchQueued_.NotifyAll();
  for (std::thread& thread : threads_) thread.join();
}

void BatchedMatcher::Run(const PageSource& nextPage) {
  Lock lock(mutex_);
  source_ = &nextPage;
  // However the run ends, no thread takes pages from the source after it.
  struct SourceRelease {
    BatchedMatcher& matcher;
    Lock& lock;
    ~SourceRelease() {
      if (!lock.owns_lock()) lock.lock();
      matcher.sourceEnded_ = true;
      matcher.batchDone_.Wait(lock, [this] { return !matcher.filling_; });
      matcher.source_ = nullptr;
    }
  } release{*this, lock};

  for (;;) {
    HandBack(lock);
    if (sourceEnded_ && queue_.empty()) break;
    if (ThreadWanted()) {
      StartThread(lock);
    } else if (nextUntaken_ < queue_.size() && (liveThreads_ == 0 || sourceEnded_)) {
      // No thread matches, or the source has ended: this thread matches what nobody took, and
      // before it takes more pages, so that without threads each batch's hits leave before the
      // walk goes on.
      MatchNext(lock, ownMatcher_);
    } else if (MayFill()) {
      FillAndQueue(lock);
    } else if (!ownMatcher_ && !noOwnMatcher_) {
      lock.unlock();
      try {
        ownMatcher_.emplace(query_);
      } catch (const std::bad_alloc&) {
        noOwnMatcher_ = true;  // no room for its buffer: this thread only hands back
      }
      lock.lock();
    } else if (const Claim claim = ownMatcher_ ? ClaimShared() : Claim{}; claim.batch) {
      // Rather than wait for the head batches, helps match them.
      MatchClaimed(lock, &*ownMatcher_, *claim.batch, claim.page);
    } else {
      // Wait for the head batch; while the queue is full, for a part of it, so that the
      // threads wake this one once for many batches.
      const std::size_t count = queue_.size() >= kMostBatches ? kMostBatches / 4 : 1;
      doneAtHeadWanted_ = count;
      batchDone_.Wait(lock, [this, count] {
        return doneAtHead_ >= count || ThreadWanted() || liveThreads_ == 0 ||
               (sourceEnded_ && (queue_.empty() || nextUntaken_ < queue_.size()));
      });
    }
  }
  if (fillFailure_) {
    lock.unlock();
    std::rethrow_exception(fillFailure_);
  }
}

void BatchedMatcher::WakeForFirstWork() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // One wake for each thread at most: a thread that wakes does all the first work there is.
    if (firstWorkWakes_ >= liveThreads_) return;
    ++firstWorkWakes_;
  }
  batchQueued_.NotifyOne();
}

bool BatchedMatcher::MayFill() const {
  return source_ != nullptr && !filling_ && !sourceEnded_ && !stopping_ &&
         queue_.size() < kMostBatches;
}

void BatchedMatcher::FillAndQueue(Lock& lock) {
  filling_ = true;
  bool queued = false;
  for (;;) {
    lock.unlock();
    // Wakes a waiting thread for the batch queued before, outside the lock, while this one
    // goes on filling: the threads that wait are not kept waiting for a wake to fill.
    if (queued) batchQueued_.NotifyOne();
    Batch batch;
    std::exception_ptr failure;
    bool ended = false;
    try {
      batch.pages.reserve(kBatchPages);
      while (batch.pages.size() < kBatchPages) {
        std::optional<WalkedPage> page = (*source_)();
        if (!page) {
          ended = true;
          break;
        }
        batch.pages.push_back(std::move(*page));
      }
    } catch (...) {
      failure = std::current_exception();  // out of memory while walking
    }
    lock.lock();
    queued = false;
    if (!failure && !batch.pages.empty()) {
      try {
        batch.hits.resize(batch.pages.size());  // each page's place, for whichever thread
        queue_.emplace_back(std::move(batch));
        ++batchesFilled_;
        queued = true;
      } catch (...) {
        failure = std::current_exception();
      }
    }
    if (failure) {
      // Comes out of Run once the batches before are handed back; nothing more is taken.
      fillFailure_ = failure;
      ended = true;
    }
    if (ended) sourceEnded_ = true;
    // Go on until a batch waits for every matching thread, so that a thread that finishes one
    // takes the next at once instead of sleeping until one is filled.
    if (sourceEnded_ || stopping_ || queue_.size() >= kMostBatches || !FillWanted()) break;
  }
  filling_ = false;
  if (queued) batchQueued_.NotifyOne();
  if (sourceEnded_ || ThreadWanted()) batchDone_.NotifyOne();
}

void BatchedMatcher::MatchNext(Lock& lock, std::optional<ThreadMatcher>& matcher) {
  // Batches stay where they are until handed back, and only a done one is handed back.
  Queued& queued = queue_[nextUntaken_++];
  const std::size_t page = queued.claimed.fetch_add(1, std::memory_order_relaxed);
  // A thread that sleeps is woken by the one that takes a batch, for the next batch or for
  // pages of this one, so no one thread pays for all the wakes.
  const bool wake = waitingThreads_ != 0;
  lock.unlock();
  if (wake) batchQueued_.NotifyOne();
  try {
    if (!matcher) matcher.emplace(query_);
  } catch (...) {
    NoteFailure(queued, std::current_exception());
  }
  lock.lock();
  MatchClaimed(lock, matcher ? &*matcher : nullptr, queued, page);
}

BatchedMatcher::Claim BatchedMatcher::ClaimShared() {
  for (std::size_t i = doneAtHead_; i < nextUntaken_; ++i) {
    Queued& queued = queue_[i];
    if (queued.claimed.load(std::memory_order_relaxed) >= queued.pages) continue;
    const std::size_t page = queued.claimed.fetch_add(1, std::memory_order_relaxed);
    if (page < queued.pages) return {&queued, page};
  }
  return {};
}

bool BatchedMatcher::Shareable() const {
  for (std::size_t i = doneAtHead_; i < nextUntaken_; ++i) {
    if (queue_[i].claimed.load(std::memory_order_relaxed) < queue_[i].pages) {
      return true;
    }
  }
  return false;
}

void BatchedMatcher::MatchClaimed(Lock& lock, ThreadMatcher* matcher, Queued& queued,
                                  std::size_t page) {
  lock.unlock();
  Batch& batch = queued.batch;
  const std::size_t count = queued.pages;
  std::size_t matchedHere = 0;
  for (; page < count; page = queued.claimed.fetch_add(1, std::memory_order_relaxed)) {
    try {
      // Without a matcher (no room for one) the page counts as failed, as noted before.
      if (matcher) {
        batch.hits[page] = matcher->pages.MatchFile(matcher->opener.Open(batch.pages[page]));
      }
    } catch (...) {
      NoteFailure(queued, std::current_exception());
    }
    ++matchedHere;
  }
  // The thread that matched the last page finishes the batch: the count orders every other
  // thread's pages before it. After its count, a thread that did not finish the batch no
  // longer touches it.
  const bool finished =
      queued.matched.fetch_add(matchedHere, std::memory_order_acq_rel) + matchedHere == count;
  if (finished && onMatched_) {
    try {
      onMatched_(batch);
    } catch (...) {
      NoteFailure(queued, std::current_exception());
    }
  }
  lock.lock();
  if (finished) MarkDone(queued);
}

void BatchedMatcher::NoteFailure(Queued& queued, std::exception_ptr failure) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!queued.failure) queued.failure = std::move(failure);
}

void BatchedMatcher::MarkDone(Queued& queued) {
  queued.done = true;
  while (doneAtHead_ < queue_.size() && queue_[doneAtHead_].done) ++doneAtHead_;
  if (doneAtHeadWanted_ != 0 && doneAtHead_ >= doneAtHeadWanted_) {
    doneAtHeadWanted_ = 0;  // one wake for one wait
    batchDone_.NotifyOne();
  }
}

void BatchedMatcher::HandBack(Lock& lock) {
  const bool wasFull = queue_.size() >= kMostBatches;
  while (doneAtHead_ != 0) {
    {
      Batch head = std::move(queue_.front().batch);
      const std::exception_ptr failure = queue_.front().failure;
      queue_.pop_front();
      --doneAtHead_;
      --nextUntaken_;  // the head batch was taken, so the index was past it
      lock.unlock();
      if (failure) std::rethrow_exception(failure);
      onBatch_(head);
    }  // its pages let go of their folders here, outside the lock
    lock.lock();
  }
  if (wasFull && queue_.size() < kMostBatches) batchQueued_.NotifyOne();  // room to fill
}

bool BatchedMatcher::FillWanted() const { return queue_.size() - nextUntaken_ < liveThreads_; }

bool BatchedMatcher::RefillWanted() const {
  return queue_.size() - nextUntaken_ < (liveThreads_ + 1) / 2;
}

bool BatchedMatcher::ThreadWanted() const {
  // The first thread starts once the site has turned out large, and one more with each batch
  // filled after, while batches wait untaken: a large site has all its threads within a few
  // batches, a site only a little larger than the first batches no more threads than it has
  // batches. None starts once the source has ended.
  const std::size_t untaken = queue_.size() - nextUntaken_;
  return !stopping_ && !sourceEnded_ && !noMoreThreads_ &&
         batchesFilled_ >= kBatchesBeforeThreads + startedThreads_ && untaken != 0 &&
         startedThreads_ < MostThreads();
}

unsigned BatchedMatcher::MostThreads() const {
  if (mostThreads_ != kByProcessors) return mostThreads_;
  if (!byProcessors_) {
    // The request's own thread walks, fills batches and hands them back beside the matching
    // threads, so with one fewer of those every thread has a processor: a matching thread that
    // waits for a processor while holding the head batch, or the walk, holds up all the
    // others.
    const unsigned processors = std::thread::hardware_concurrency();
    byProcessors_ = processors > 2 ? processors - 1 : processors == 2 ? 2 : 0;
  }
  return *byProcessors_;
}

void BatchedMatcher::StartThread(Lock& lock) {
  const bool first = startedThreads_ == 0;
  ++startedThreads_;
  ++liveThreads_;
  lock.unlock();
  bool started = true;
  try {
    if (first && beforeThreads_) beforeThreads_();
    threads_.emplace_back([this] { MatchBatches(); });
  } catch (const std::system_error&) {
    started = false;  // the system gives no more threads (a process or memory limit)
  } catch (const std::bad_alloc&) {
    started = false;
  }
  lock.lock();
  if (!started) {
    --liveThreads_;
    noMoreThreads_ = true;
  }
}

void BatchedMatcher::MatchBatches() {
  // The pages this thread opens are its own (see PageOpener), so its opening and closing need
  // not wait on the other threads'.
  const bool ownFileTable = platform::UseOwnFileTable();
  std::optional<ThreadMatcher> matcher;
  try {
    matcher.emplace(query_, ownFileTable);
  } catch (const std::bad_alloc&) {
    // No room for this thread's buffer: the others and the running thread match.
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      --liveThreads_;
    }
    batchDone_.NotifyOne();
    return;
  }
  Lock lock(mutex_);
  for (;;) {
    if (firstWork_) {
      lock.unlock();
      while (firstWork_()) {
      }
      lock.lock();
    }
    if (stopping_) return;
    if (MayFill() && RefillWanted()) {
      FillAndQueue(lock);
    } else if (nextUntaken_ < queue_.size()) {
      MatchNext(lock, matcher);
    } else if (MayFill()) {
      FillAndQueue(lock);
    } else if (const Claim claim = ClaimShared(); claim.batch) {
      // Nothing to take or fill (the queue is full behind a slow batch, or the walk has
      // ended): helps match the batches others took, so the last pages of a batch, and of the
      // site, are matched on many threads.
      MatchClaimed(lock, &*matcher, *claim.batch, claim.page);
    } else if (sourceEnded_) {
      // Nothing will come: the thread ends now, beside the last batches, not after them.
      return;
    } else {
      ++waitingThreads_;
      batchQueued_.Wait(lock, [this] {
        return stopping_ || firstWorkWakes_ != 0 || nextUntaken_ < queue_.size() || MayFill() ||
               Shareable();
      });
      --waitingThreads_;
      if (firstWorkWakes_ != 0) --firstWorkWakes_;
    }
  }
}

}  // namespace sitefind

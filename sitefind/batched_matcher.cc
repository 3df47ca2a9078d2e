#include "sitefind/batched_matcher.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

#include "platform/platform.h"

namespace sitefind {

BatchedMatcher::BatchedMatcher(const SearchQuery& query, unsigned mostThreads, BatchSink onBatch,
                               MatchedHook onMatched, FirstWork firstWork)
    : query_(query),
      mostThreads_(mostThreads),
      onBatch_(std::move(onBatch)),
      onMatched_(std::move(onMatched)),
      firstWork_(std::move(firstWork)) {}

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
        queue_.push_back(Queued{std::move(batch), false, nullptr});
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
  // A thread that sleeps while batches wait is woken by the one that takes the batch before,
  // so no one thread pays for all the wakes.
  const bool wake = waitingThreads_ != 0 && nextUntaken_ < queue_.size();
  lock.unlock();
  if (wake) batchQueued_.NotifyOne();
  try {
    if (!matcher) matcher.emplace(query_);
    Match(*matcher, queued);
  } catch (...) {
    queued.failure = std::current_exception();
  }
  lock.lock();
  MarkDone(queued);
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
      Queued head = std::move(queue_.front());
      queue_.pop_front();
      --doneAtHead_;
      --nextUntaken_;  // the head batch was taken, so the index was past it
      lock.unlock();
      if (head.failure) std::rethrow_exception(head.failure);
      onBatch_(head.batch);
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
  return !stopping_ && !sourceEnded_ && !noMoreThreads_ && startedThreads_ < mostThreads_ &&
         batchesFilled_ >= kBatchesBeforeThreads + startedThreads_ && untaken != 0;
}

void BatchedMatcher::StartThread(Lock& lock) {
  ++startedThreads_;
  ++liveThreads_;
  lock.unlock();
  bool started = true;
  try {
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
  platform::UseOwnFileTable();
  std::optional<ThreadMatcher> matcher;
  try {
    matcher.emplace(query_);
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
    } else {
      ++waitingThreads_;
      batchQueued_.Wait(lock, [this] {
        return stopping_ || firstWorkWakes_ != 0 || nextUntaken_ < queue_.size() || MayFill();
      });
      --waitingThreads_;
      if (firstWorkWakes_ != 0) --firstWorkWakes_;
    }
  }
}

void BatchedMatcher::Match(ThreadMatcher& matcher, Queued& queued) const {
  queued.batch.hits.reserve(queued.batch.pages.size());
  for (const WalkedPage& page : queued.batch.pages) {
    queued.batch.hits.push_back(matcher.pages.MatchFile(matcher.opener.Open(page)));
  }
  if (onMatched_) onMatched_(queued.batch);
}

}  // namespace sitefind

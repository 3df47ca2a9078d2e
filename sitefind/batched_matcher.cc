#include "sitefind/batched_matcher.h"

#include <new>
#include <system_error>
#include <utility>

namespace sitefind {

BatchedMatcher::BatchedMatcher(const SearchQuery& query, unsigned mostThreads, BatchSink onBatch,
                               MatchedHook onMatched, FirstWork firstWork)
    : query_(query),
      mostThreads_(mostThreads),
      onBatch_(std::move(onBatch)),
      onMatched_(std::move(onMatched)),
      firstWork_(std::move(firstWork)) {
  filling_.pages.reserve(kBatchPages);
}

BatchedMatcher::~BatchedMatcher() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  batchQueued_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void BatchedMatcher::Offer(WalkedPage page) {
  filling_.pages.push_back(std::move(page));
  if (filling_.pages.size() < kBatchPages) return;
  Queue(true);
  HandBack();
  for (;;) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.size() < kMostBatches) return;
    }
    // The queue is full. With threads, wait for the head batch, so that the walk goes on as
    // soon as there is room and leaves the processors to them; without, match one here.
    if (!threads_.empty() || !MatchOneHere()) {
      std::unique_lock<std::mutex> lock(mutex_);
      batchDone_.wait(lock, [this] { return queue_.front().done; });
    }
    HandBack();
  }
}

void BatchedMatcher::WakeForFirstWork() {
  if (threads_.empty()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // One wake for each thread at most: a thread that wakes does all the first work there is.
    if (firstWorkWakes_ >= threads_.size()) return;
    ++firstWorkWakes_;
  }
  batchQueued_.notify_one();
}

void BatchedMatcher::Finish() {
  // The last batch is matched here with whatever the threads leave: no thread is started for
  // it, so a site of fewer pages than a batch is matched on this thread alone.
  if (!filling_.pages.empty()) Queue(false);
  while (MatchOneHere()) HandBack();
  for (;;) {
    HandBack();
    std::unique_lock<std::mutex> lock(mutex_);
    if (queue_.empty()) return;
    batchDone_.wait(lock, [this] { return queue_.front().done; });
  }
}

void BatchedMatcher::Queue(bool mayStartThread) {
  std::size_t untaken = 0;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(Queued{std::move(filling_), false, nullptr});
    untaken = queue_.size() - nextUntaken_;
  }
  filling_ = Batch{};
  filling_.pages.reserve(kBatchPages);
  batchQueued_.notify_one();
  if (mayStartThread) StartThreadIfBehind(untaken);
}

void BatchedMatcher::StartThreadIfBehind(std::size_t untaken) {
  // The first thread starts with the first full batch; each further one only when the threads
  // there are leave more than one batch waiting.
  if (threads_.size() >= mostThreads_ || (!threads_.empty() && untaken < 2)) return;
  try {
    threads_.emplace_back([this] { MatchBatches(); });
  } catch (const std::system_error&) {
    // The system gives no more threads (a process or memory limit): go on with those there are.
  }
}

void BatchedMatcher::HandBack() {
  for (;;) {
    Queued head;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.empty() || !queue_.front().done) return;
      head = std::move(queue_.front());
      queue_.pop_front();
      --nextUntaken_;  // the head batch was taken, so the index was past it
    }
    if (head.failure) std::rethrow_exception(head.failure);
    onBatch_(head.batch);
  }
}

bool BatchedMatcher::MatchOneHere() {
  Queued* queued = nullptr;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (nextUntaken_ == queue_.size()) return false;
    queued = &queue_[nextUntaken_++];
  }
  if (!ownMatcher_) ownMatcher_.emplace(query_);
  Match(*ownMatcher_, *queued);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    queued->done = true;
  }
  return true;
}

void BatchedMatcher::MatchBatches() {
  std::optional<PageMatcher> matcher;
  try {
    matcher.emplace(query_);
  } catch (const std::bad_alloc&) {
    return;  // no room for this thread's buffer: the others and the walk's thread match
  }
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (firstWork_) {
      lock.unlock();
      while (firstWork_()) {
      }
      lock.lock();
    }
    batchQueued_.wait(lock, [this] {
      return stopping_ || firstWorkWakes_ != 0 || nextUntaken_ < queue_.size();
    });
    if (stopping_) return;
    if (firstWorkWakes_ != 0) {
      --firstWorkWakes_;
      continue;
    }
    // Batches stay where they are until handed back, and only a finished one is handed back.
    Queued& queued = queue_[nextUntaken_++];
    lock.unlock();
    Match(*matcher, queued);
    lock.lock();
    queued.done = true;
    // The offering thread waits only for the head batch.
    if (&queued == &queue_.front()) batchDone_.notify_one();
  }
}

void BatchedMatcher::Match(PageMatcher& matcher, Queued& queued) const {
  try {
    queued.batch.hits.reserve(queued.batch.pages.size());
    for (const WalkedPage& page : queued.batch.pages) {
      queued.batch.hits.push_back(matcher.MatchFile(page.Open()));
    }
    if (onMatched_) onMatched_(queued.batch);
  } catch (...) {
    queued.failure = std::current_exception();
  }
}

}  // namespace sitefind

#include "sitefind/folder_lister.h"

#include <system_error>
#include <utility>

namespace sitefind {

ListedFolder ListedFolder::Of(const std::string& path) {
  ListedFolder listed;
  listed.opened = platform::OpenFolder::Open(path);
  if (!listed.opened) return listed;
  listed.id = listed.opened->Identity();
  listed.entries = listed.opened->List();
  return listed;
}

FolderLister::FolderLister(unsigned mostThreads) : mostThreads_(mostThreads) {}

FolderLister::~FolderLister() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  asked_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::shared_ptr<FolderLister::Ticket> FolderLister::Ask(std::string path) {
  auto ticket = std::make_shared<Ticket>(std::move(path));
  std::size_t untaken = 0;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (ahead_ >= kMostAhead) return nullptr;
    ++ahead_;
    untaken_.push_back(ticket);
    untaken = untaken_.size();
  }
  asked_.notify_one();
  // A thread more only while the ones there leave folders waiting.
  if (threads_.size() < mostThreads_ && (threads_.empty() || untaken > 1)) {
    try {
      threads_.emplace_back([this] { ListFolders(); });
    } catch (const std::system_error&) {
      // No more threads (a process or memory limit): the walk lists what they do not.
    }
  }
  return ticket;
}

ListedFolder FolderLister::Take(const std::shared_ptr<Ticket>& ticket) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    --ahead_;
    if (ticket->state_ == Ticket::State::kListed) {
      if (ticket->failure_) std::rethrow_exception(ticket->failure_);
      return std::move(ticket->listed_);
    }
    // Not listed yet: listed here rather than waited for. On a loaded machine a wait for
    // another thread costs the walk its turn on the processor, which is dearer than one
    // listing done twice; the thread's listing, if it took the folder, is dropped.
    if (ticket->state_ == Ticket::State::kWaiting) std::erase(untaken_, ticket);
    ticket->state_ = Ticket::State::kDropped;
  }
  return ListedFolder::Of(ticket->path_);
}

void FolderLister::ListFolders() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    asked_.wait(lock, [this] { return stopping_ || !untaken_.empty(); });
    if (stopping_) return;
    const std::shared_ptr<Ticket> ticket = std::move(untaken_.front());
    untaken_.pop_front();
    ticket->state_ = Ticket::State::kListing;
    lock.unlock();
    ListedFolder listed;
    std::exception_ptr failure;
    try {
      listed = ListedFolder::Of(ticket->path_);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    if (ticket->state_ == Ticket::State::kDropped) continue;  // listed by the walk itself
    ticket->listed_ = std::move(listed);
    ticket->failure_ = failure;
    ticket->state_ = Ticket::State::kListed;
  }
}

}  // namespace sitefind

// Folders opened and listed ahead of the walk, on a few threads of their own, so the walk (which
// must stay on one thread to offer the pages in its order) finds each sub-folder's listing
// ready when it comes to it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace sitefind {

// A folder as opened and listed: the identity and the entries come from the opened folder.
struct ListedFolder {
  std::optional<platform::OpenFolder> opened;
  std::optional<platform::FolderId> id;
  std::optional<std::vector<platform::NarrowFolderEntry>> entries;

  // Opens and lists the folder at `path` on this thread.
  static ListedFolder Of(const std::string& path);
};

class FolderLister {
 public:
  // Folders asked for and not yet taken, at most: each holds a descriptor while it waits.
  static constexpr std::size_t kMostAhead = 32;

  class Ticket;

  // Starts no thread yet; at most `mostThreads` are started, as folders are asked for.
  explicit FolderLister(unsigned mostThreads);
  // Stops the threads once they have listed the folders they took; listings not taken are
  // dropped (their folders closed).
  ~FolderLister();
  FolderLister(const FolderLister&) = delete;
  FolderLister& operator=(const FolderLister&) = delete;

  // Asks for the folder at `path` to be listed ahead; nothing when kMostAhead are waiting.
  std::shared_ptr<Ticket> Ask(std::string path);
  // The listing asked for when a thread has finished it, else the folder listed on this thread
  // (never a wait). An exception thrown while listing it (out of memory) comes out here.
  ListedFolder Take(const std::shared_ptr<Ticket>& ticket);

 private:
  void ListFolders();

  const unsigned mostThreads_;
  std::mutex mutex_;
  std::condition_variable asked_;   // a lister thread waits for a folder or the stop
  std::deque<std::shared_ptr<Ticket>> untaken_;
  std::size_t ahead_ = 0;  // tickets asked for and not yet taken by the walk
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

class FolderLister::Ticket {
 public:
  explicit Ticket(std::string path) : path_(std::move(path)) {}

 private:
  friend class FolderLister;
  enum class State { kWaiting, kListing, kListed, kDropped };

  std::string path_;
  State state_ = State::kWaiting;
  ListedFolder listed_;
  std::exception_ptr failure_;
};

}  // namespace sitefind

// Real folders for tests that read files: a fresh folder removed afterwards, and a scope that
// makes a folder the working directory and restores the previous one when it goes.
#pragma once

#include <filesystem>
#include <string_view>

namespace cgitest {

// A new empty folder under the system's temporary folder, removed with its content at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes the bytes to the file `relative` below the folder, creating folders on the way.
  void Write(const std::filesystem::path& relative, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

// Makes `folder` the working directory while it lives.
class WorkingDirectoryScope {
 public:
  explicit WorkingDirectoryScope(const std::filesystem::path& folder);
  ~WorkingDirectoryScope();
  WorkingDirectoryScope(const WorkingDirectoryScope&) = delete;
  WorkingDirectoryScope& operator=(const WorkingDirectoryScope&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace cgitest

// Real folders for tests that read files: a fresh folder removed afterwards, and a scope that
// makes a folder the working directory and restores the previous one when it goes.
#pragma once

#include <filesystem>
#include <string>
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
  // The folder as a folder text ending in a separator, wide and 8-bit.
  std::u16string FolderText() const;
  std::string NarrowFolderText() const;

  // Writes the bytes to the file `relative` below the folder, creating folders on the way.
  void Write(const std::filesystem::path& relative, std::string_view bytes) const;
  // Makes the folder `relative` below the folder, and the folders on the way.
  void MakeFolder(const std::filesystem::path& relative) const;
  // Makes `relative` a link to the folder `target`; false when the file system or the account
  // cannot make links.
  bool MakeFolderLink(const std::filesystem::path& relative,
                      const std::filesystem::path& target) const;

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

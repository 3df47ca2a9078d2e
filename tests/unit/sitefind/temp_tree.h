// A temporary folder tree for the walk and file tests, removed with everything in it.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace sitefind::testing {

class TempTree {
 public:
  TempTree() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("sitefind-unit-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempTree() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The tree's folder as a folder text ending in a separator.
  std::string Root() const { return path_.string() + platform::kFolderSeparatorNarrow; }

  void File(const std::string& relative, std::string_view bytes) const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void Folder(const std::string& relative) const {
    std::filesystem::create_directories(path_ / relative);
  }
  // False when the file system or the account cannot make links.
  bool Link(const std::string& relative, const std::filesystem::path& target) const {
    std::error_code error;
    std::filesystem::create_directory_symlink(target, path_ / relative, error);
    return !error;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace sitefind::testing

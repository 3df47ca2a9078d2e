/*
 * Makes a real folder under a fresh name and switches the working directory, each undone by a
 * destructor. A scope declared after the folder it enters is destroyed first, so the process has
 * left the folder before it is removed.
 */
#include "tests/support/scratch_folder.h"

#include <atomic>
#include <fstream>
#include <random>
#include <string>

#include "platform/platform.h"
#include "platform/unicode.h"

namespace cgitest {

ScratchFolder::ScratchFolder() {
  static std::atomic<unsigned> serial{0};
  std::random_device random;
  // The random number keeps test processes apart and the serial keeps folders within one process
  // apart.
  const std::string name =
      "site-cgi-test-" + std::to_string(random()) + "-" + std::to_string(serial.fetch_add(1));
  path_ = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(path_);
  // The canonical form, so that it compares equal to the working directory the system reports.
  path_ = std::filesystem::canonical(path_);
}

ScratchFolder::~ScratchFolder() {
  // The overload with an error code reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::u16string ScratchFolder::FolderText() const {
  return platform::Utf8ToUtf16(NarrowFolderText());
}

std::string ScratchFolder::NarrowFolderText() const {
  return path_.string() + platform::kFolderSeparatorNarrow;
}

void ScratchFolder::MakeFolder(const std::filesystem::path& relative) const {
  std::filesystem::create_directories(path_ / relative);
}

bool ScratchFolder::MakeFolderLink(const std::filesystem::path& relative,
                                   const std::filesystem::path& target) const {
  std::error_code error;
  std::filesystem::create_directory_symlink(target, path_ / relative, error);
  return !error;
}

void ScratchFolder::Write(const std::filesystem::path& relative, std::string_view bytes) const {
  const std::filesystem::path file = path_ / relative;
  // An output stream creates the file but not its folders, so these must exist first.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

WorkingDirectoryScope::WorkingDirectoryScope(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
  // Throws if the folder cannot be entered; previous_ was already read in the initializer, before
  // the change.
  std::filesystem::current_path(folder);
}

WorkingDirectoryScope::~WorkingDirectoryScope() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace cgitest

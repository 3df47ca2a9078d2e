// Site folders for the tests: a private temporary folder and whole-file reads and writes.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "tests/cgi/harness/harness.h"

namespace cgitest {
namespace fs = std::filesystem;
namespace {

std::string RandomName() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device seed;
  std::mt19937_64 random(seed());
  std::uint64_t bits = random();
  std::string name = "cgitest-";
  for (int i = 0; i < 16; ++i, bits >>= 4) name += kDigits[bits & 0xF];
  return name;
}

// Gives the owner full access to every folder and file below `path` (a test may have taken it
// away to provoke a failure), so that everything can be removed. Links are not followed.
void MakeRemovable(const fs::path& path) {
  std::error_code ignored;
  fs::file_status status = fs::symlink_status(path, ignored);
  if (fs::is_symlink(status)) return;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
  if (!fs::is_directory(status)) return;
  for (fs::directory_iterator it(path, ignored), end; !ignored && it != end;
       it.increment(ignored)) {
    MakeRemovable(it->path());
  }
}

}  // namespace

TempFolder::TempFolder() {
  const fs::path base = fs::temp_directory_path();
  for (;;) {
    fs::path candidate = base / RandomName();
    if (fs::create_directory(candidate)) {
      // The canonical form, so that it compares equal to the working directory a program reports.
      path_ = fs::canonical(candidate);
      return;
    }
  }
}

TempFolder::~TempFolder() {
  MakeRemovable(path_);
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void WriteFile(const fs::path& file, std::string_view bytes) {
  if (file.has_parent_path()) fs::create_directories(file.parent_path());
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  stream.close();
  if (!stream) throw std::runtime_error("cannot write " + file.string());
}

std::string ReadFile(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary | std::ios::ate);
  if (!stream) return {};
  const std::streamoff size = stream.tellg();
  if (size < 0) return {};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  stream.seekg(0);
  stream.read(bytes.data(), size);
  bytes.resize(static_cast<std::size_t>(stream.gcount()));
  return bytes;
}

}  // namespace cgitest

#include "tests/fuzz/fuzz_folder.h"

#include <cstdlib>
#include <fstream>

#include "platform/unicode.h"
#include "tests/support/scratch_folder.h"

namespace fuzzing {
namespace {

struct Folder {
  Folder() : narrow(scratch.path().string() + "/"), wide(platform::Utf8ToUtf16(narrow)) {}
  cgitest::ScratchFolder scratch;
  std::string narrow;
  std::u16string wide;
};

Folder& TheFolder() {
  static Folder folder;
  return folder;
}

}  // namespace

const std::filesystem::path& FuzzFolder() { return TheFolder().scratch.path(); }
const std::u16string& FuzzFolderText() { return TheFolder().wide; }
const std::string& FuzzFolderNarrow() { return TheFolder().narrow; }

void PutFile(std::string_view name, std::string_view bytes) {
  // A new file each time rather than a truncated one: some file systems flush a file that is
  // truncated and rewritten to disk at once, which would slow every run to the disk's pace.
  std::filesystem::remove(FuzzFolder() / name);
  std::ofstream out(FuzzFolder() / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

}  // namespace fuzzing

// Reports what it was started with, for the harness checks. The first argument picks what:
//   environment      its environment as the system holds it (NAME=value, each ended by a NUL)
//   arguments ...    the further arguments, each ended by a NUL
//   folder           its working directory
//   copy             standard input, copied to standard output unchanged
//   flood N          N bytes 'o' to standard output and N bytes 'e' to standard error, written
//                    in turns, then reads standard input and writes its length
//   status N         ends with exit status N without reading standard input
//   abort            ends by SIGABRT
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

void Write(std::FILE* stream, std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

std::string ReadAll(std::FILE* stream) {
  std::string bytes;
  char chunk[65536];
  for (std::size_t got; stream && (got = std::fread(chunk, 1, sizeof chunk, stream)) > 0;) {
    bytes.append(chunk, got);
  }
  return bytes;
}

void Flood(std::size_t size) {
  const std::string out(4096, 'o');
  const std::string err(4096, 'e');
  for (std::size_t done = 0; done < size; done += out.size()) {
    const std::size_t now = std::min(out.size(), size - done);
    Write(stdout, std::string_view(out).substr(0, now));
    std::fflush(stdout);
    Write(stderr, std::string_view(err).substr(0, now));
    std::fflush(stderr);
  }
  Write(stdout, std::to_string(ReadAll(stdin).size()));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "environment") {
    std::FILE* environment = std::fopen("/proc/self/environ", "rb");
    Write(stdout, ReadAll(environment));
    if (environment) std::fclose(environment);
  } else if (mode == "arguments") {
    for (int i = 2; i < argc; ++i) Write(stdout, std::string(argv[i]) + '\0');
  } else if (mode == "folder") {
    Write(stdout, std::filesystem::current_path().string());
  } else if (mode == "copy") {
    Write(stdout, ReadAll(stdin));
  } else if (mode == "flood" && argc > 2) {
    Flood(std::stoul(argv[2]));
  } else if (mode == "status" && argc > 2) {
    return std::stoi(argv[2]);
  } else if (mode == "abort") {
    std::abort();
  } else {
    return 99;
  }
  return 0;
}

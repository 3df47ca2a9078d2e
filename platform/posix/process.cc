// The running process on POSIX systems: environment, standard streams, arguments, folders.
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/internal/real_process.h"
#include "platform/platform.h"
#include "platform/posix/native_path.h"
#include "platform/unicode.h"

extern char** environ;

namespace platform {
namespace {

// The process's own environment (environ), changed only through setenv.
class ProcessEnvironmentImpl final : public Environment {
 public:
  std::optional<std::u16string> GetWide(std::string_view name) const override {
    auto value = GetNarrow(name);
    if (!value) return std::nullopt;
    return Utf8ToUtf16(*value);
  }
  std::optional<std::string> GetNarrow(std::string_view name) const override {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }
  std::vector<std::u16string> EntriesWide() const override {
    std::vector<std::u16string> entries;
    for (const std::string& entry : EntriesNarrow()) entries.push_back(Utf8ToUtf16(entry));
    return entries;
  }
  std::vector<std::string> EntriesNarrow() const override {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
      entries.emplace_back(*entry);
    }
    return entries;
  }
  void UpperCaseValue(std::string_view name) override {
    auto value = GetNarrow(name);
    if (!value) return;
    for (char& c : *value) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    // glibc replaces the value where the entry stands, so the environment keeps its order.
    ::setenv(std::string(name).c_str(), value->c_str(), 1);
  }
};

class ProcessConsoleImpl final : public Console {
 public:
  std::string ReadInput(std::size_t maxBytes) override {
    std::string bytes;
    constexpr std::size_t kChunk = 64 * 1024;
    while (bytes.size() < maxBytes) {
      const std::size_t want = std::min(kChunk, maxBytes - bytes.size());
      const std::size_t had = bytes.size();
      bytes.resize(had + want);
      const ssize_t got = ::read(STDIN_FILENO, bytes.data() + had, want);
      if (got < 0 && errno == EINTR) {
        bytes.resize(had);
        continue;
      }
      bytes.resize(had + (got > 0 ? static_cast<std::size_t>(got) : 0));
      if (got <= 0) break;
    }
    return bytes;
  }
  void WriteOutput(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;  // write errors are ignored; the run goes on
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }
};

std::vector<std::string> recordedArguments;

}  // namespace

namespace internal {

Environment& RealEnvironment() {
  static ProcessEnvironmentImpl environment;
  return environment;
}
Console& RealConsole() {
  static ProcessConsoleImpl console;
  return console;
}

}  // namespace internal

#if defined(__SANITIZE_THREAD__)
// Under ThreadSanitizer a race ends the run at once (its output cut short, exit status 66), so
// that the tests, which compare whole outputs, fail on the first race instead of passing with a
// report on standard error. Read by the sanitizer's runtime before main().
extern "C" const char* __tsan_default_options() { return "halt_on_error=1"; }
#endif

void RecordStart(int argc, char** argv) {
  // A web server that stops reading must not end the run halfway: output errors are ignored.
  std::signal(SIGPIPE, SIG_IGN);
  recordedArguments.assign(argv, argv + argc);
}

std::vector<std::u16string> Arguments() {
  std::vector<std::u16string> arguments;
  for (std::size_t i = 1; i < recordedArguments.size(); ++i) {
    arguments.push_back(Utf8ToUtf16(recordedArguments[i]));
  }
  return arguments;
}

std::u16string CommandLine() {
  std::string line;
  for (const std::string& argument : recordedArguments) {
    if (!line.empty()) line.push_back(' ');
    line += argument;
  }
  return Utf8ToUtf16(line);
}

std::optional<std::string> internal::SystemWorkingDirectoryNarrow() {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  if (!cwd) return std::nullopt;
  return std::string(cwd.get());
}

std::optional<std::u16string> internal::SystemWorkingDirectory() {
  auto cwd = SystemWorkingDirectoryNarrow();
  if (!cwd) return std::nullopt;
  return posix::PathFromNative(*cwd);
}

std::optional<std::u16string> ExecutableFolder() {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  const auto slash = buffer.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  return posix::PathFromNative(buffer.substr(0, slash + 1));
}

std::optional<std::u16string> InstalledSettingsFolder() { return u"/etc/site-cgi/"; }

void FillRandom(std::span<std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + done, bytes.size() - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::abort();  // no random source: refuse to make predictable passwords texts
    }
    done += static_cast<std::size_t>(got);
  }
}

}  // namespace platform

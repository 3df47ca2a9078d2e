// POSIX implementation of the child-process service: posix_spawn with three pipes, fed and
// drained together through poll so that no size of input, output or errors can stall either side.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/spawn/spawn.h"

namespace platform::spawn {
namespace {

// Owns one file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Close(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  void Close() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

// Both ends close on exec; the child's copies are made by dup2, which clears that flag.
bool MakePipe(Pipe& pipe, int& error) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    error = errno;
    return false;
  }
  pipe.read = UniqueFd(fds[0]);
  pipe.write = UniqueFd(fds[1]);
  return true;
}

void MakeNonBlocking(const UniqueFd& fd) {
  int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK);
}

// Blocks SIGPIPE in this thread while the child's input is written, so that a child that ends
// without reading gives EPIPE instead of killing the caller. A SIGPIPE raised meanwhile is
// taken off the thread before the old mask returns.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigemptyset(&pipeOnly_);
    sigaddset(&pipeOnly_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeOnly_, &previous_);
  }
  ~SigpipeBlock() {
    if (!wasPending_) {
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, SIGPIPE) == 1) {
        const timespec now{0, 0};
        while (sigtimedwait(&pipeOnly_, nullptr, &now) < 0 && errno == EINTR) {
        }
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

 private:
  sigset_t pipeOnly_;
  sigset_t previous_;
  bool wasPending_ = false;
};

class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// The child starts with no signal blocked and SIGPIPE at its default, whatever the caller has.
class Attributes {
 public:
  Attributes() {
    posix_spawnattr_init(&attr_);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr_, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~Attributes() { posix_spawnattr_destroy(&attr_); }
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;
  posix_spawnattr_t* get() { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

// A null-terminated array of C strings over texts that outlive it.
class CStringArray {
 public:
  explicit CStringArray(std::vector<std::string>& texts) {
    pointers_.reserve(texts.size() + 1);
    for (std::string& text : texts) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
  }
  char* const* get() const { return pointers_.data(); }

 private:
  std::vector<char*> pointers_;
};

std::string CurrentDirectory() {
  std::string buffer(256, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::string_view(buffer.data()).size());
  return buffer;
}

// The child changes folder before it starts the program, so a relative program path is made
// absolute against the caller's folder first.
std::string ProgramForExec(const std::string& program) {
  if (program.find('/') == std::string::npos || program.front() == '/') return program;
  return CurrentDirectory() + "/" + program;
}

// Reads what is there now; closes the descriptor at end of file or on an error.
void Drain(UniqueFd& fd, std::string& into) {
  char chunk[65536];
  for (;;) {
    ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
    if (got > 0) {
      into.append(chunk, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    fd.Close();
    return;
  }
}

// Writes what fits now; closes the descriptor when everything is written or the child has
// closed its end.
void Feed(UniqueFd& fd, std::string_view input, std::size_t& written) {
  while (written < input.size()) {
    ssize_t put = ::write(fd.get(), input.data() + written, input.size() - written);
    if (put > 0) {
      written += static_cast<std::size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    break;
  }
  fd.Close();
}

void Exchange(UniqueFd& in, UniqueFd& out, UniqueFd& err, const std::string& input,
              Result& result) {
  std::size_t written = 0;
  if (input.empty()) in.Close();
  while (in.open() || out.open() || err.open()) {
    pollfd fds[3];
    nfds_t count = 0;
    auto watch = [&](const UniqueFd& fd, short events) {
      if (fd.open()) fds[count++] = pollfd{fd.get(), events, 0};
    };
    watch(in, POLLOUT);
    watch(out, POLLIN);
    watch(err, POLLIN);
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in.get()) {
        Feed(in, input, written);
      } else if (fds[i].fd == out.get()) {
        Drain(out, result.output);
      } else if (fds[i].fd == err.get()) {
        Drain(err, result.errors);
      }
    }
  }
}

void WaitFor(pid_t pid, Result& result) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return;
  }
  if (WIFSIGNALED(status)) {
    result.signalled = true;
    result.signal = WTERMSIG(status);
  } else if (WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
  }
}

}  // namespace

Result Run(const Request& request) {
  Result result;
  Pipe in, out, err;
  if (!MakePipe(in, result.startError) || !MakePipe(out, result.startError) ||
      !MakePipe(err, result.startError)) {
    return result;
  }

  FileActions actions;
  posix_spawn_file_actions_adddup2(actions.get(), in.read.get(), 0);
  posix_spawn_file_actions_adddup2(actions.get(), out.write.get(), 1);
  posix_spawn_file_actions_adddup2(actions.get(), err.write.get(), 2);
  if (!request.workingDirectory.empty()) {
    posix_spawn_file_actions_addchdir_np(actions.get(), request.workingDirectory.c_str());
  }
  Attributes attributes;

  std::string program = ProgramForExec(request.program);
  std::vector<std::string> argvTexts{program};
  argvTexts.insert(argvTexts.end(), request.arguments.begin(), request.arguments.end());
  std::vector<std::string> envTexts;
  envTexts.reserve(request.environment.size());
  for (const auto& [name, value] : request.environment) envTexts.push_back(name + "=" + value);
  CStringArray argv(argvTexts);
  CStringArray envp(envTexts);

  pid_t pid = 0;
  int failed = program.find('/') == std::string::npos
                   ? posix_spawnp(&pid, program.c_str(), actions.get(), attributes.get(),
                                  argv.get(), envp.get())
                   : posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), argv.get(),
                                 envp.get());
  if (failed != 0) {
    result.startError = failed;
    return result;
  }
  result.started = true;
  in.read.Close();
  out.write.Close();
  err.write.Close();

  MakeNonBlocking(in.write);
  MakeNonBlocking(out.read);
  MakeNonBlocking(err.read);
  {
    SigpipeBlock noSigpipe;
    Exchange(in.write, out.read, err.read, request.input, result);
  }
  WaitFor(pid, result);
  return result;
}

}  // namespace platform::spawn

// The floor of formpost's per-request figure: a CGI program that does nothing but make the posted
// body durable as formpost makes a posted-form file durable, and answer with a fixed page.
//
// It reads the body (CONTENT_LENGTH bytes of standard input), writes it to an unnamed file of the
// folder named by FLOOR_POST_FOLDER, syncs the file, links it to the first free "BNC<hex>.tmp"
// name, and syncs the folder: the same two syncs and the same calls around them. What formpost
// costs beyond this is what it adds to starting a process and keeping a post.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

constexpr char kPage[] =
    "Content-type: text/html\r\n\r\n<HTML><BODY>Posted.</BODY></HTML>\r\n";

std::string ReadBody() {
  const char* length = std::getenv("CONTENT_LENGTH");
  std::string body(length != nullptr ? std::strtoul(length, nullptr, 10) : 0, '\0');
  std::size_t have = 0;
  while (have < body.size()) {
    const ssize_t got = ::read(STDIN_FILENO, body.data() + have, body.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  body.resize(have);
  return body;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// Links the synced file to the first free name from a clock-derived number on; false when none.
bool LinkToFreeName(int fd, const std::string& folder) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  unsigned number = static_cast<unsigned>(std::time(nullptr)) & 0xFFFF;
  for (unsigned tries = 0; tries < 0xFFFF; ++tries) {
    char name[16];
    std::snprintf(name, sizeof name, "BNC%X.tmp", number == 0 ? 1 : number);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, (folder + name).c_str(), AT_SYMLINK_FOLLOW) == 0)
      return true;
    if (errno != EEXIST) return false;
    number = (number + 1) & 0xFFFF;
  }
  return false;
}

bool KeepPost(const std::string& folder, const std::string& body) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool kept = WriteAll(fd, body) && ::fsync(fd) == 0 && LinkToFreeName(fd, folder);
  ::close(fd);
  if (!kept) return false;
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  ::fsync(dir);
  ::close(dir);
  return true;
}

}  // namespace

int main() {
  const char* folder = std::getenv("FLOOR_POST_FOLDER");
  if (folder == nullptr || !KeepPost(std::string(folder) + "/", ReadBody())) {
    std::fputs("Content-type: text/html\r\n\r\n<HTML><BODY>Not posted.</BODY></HTML>\r\n", stdout);
    return 1;
  }
  std::fputs(kPage, stdout);
  return 0;
}

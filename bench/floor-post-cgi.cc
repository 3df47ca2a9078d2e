// The floor of formpost's per-request figure: a CGI program that does nothing but make the posted
// body durable as formpost makes a posted-form file durable, and answer with a fixed page.
//
// It reads the body (CONTENT_LENGTH bytes of standard input), writes it to an unnamed file of the
// folder named by FLOOR_POST_FOLDER, syncs the file, links it to the first free "BNC<hex>.tmp"
// name, and syncs the folder: the same two syncs and the same calls around them. What formpost
// costs beyond this is what it adds to starting a process and keeping a post. It is written
// with the C library alone, like floor-cgi.cc, so it starts as cheaply as that floor.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

struct Body {
  char* bytes = nullptr;
  std::size_t size = 0;
};

Body ReadBody() {
  const char* length = std::getenv("CONTENT_LENGTH");
  Body body;
  const std::size_t want = length != nullptr ? std::strtoul(length, nullptr, 10) : 0;
  body.bytes = static_cast<char*>(std::malloc(want + 1));
  if (body.bytes == nullptr) return body;
  while (body.size < want) {
    const ssize_t got = ::read(STDIN_FILENO, body.bytes + body.size, want - body.size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    body.size += static_cast<std::size_t>(got);
  }
  return body;
}

bool WriteAll(int fd, const Body& body) {
  std::size_t done = 0;
  while (done < body.size) {
    const ssize_t written = ::write(fd, body.bytes + done, body.size - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// Links the synced file to the first free name from a clock-derived number on; false when none.
bool LinkToFreeName(int fd, const char* folder) {
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  unsigned number = static_cast<unsigned>(std::time(nullptr)) & 0xFFFF;
  for (unsigned tries = 0; tries < 0xFFFF; ++tries) {
    char name[4096];
    std::snprintf(name, sizeof name, "%s/BNC%X.tmp", folder, number == 0 ? 1 : number);
    if (::linkat(AT_FDCWD, self, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) return false;
    number = (number + 1) & 0xFFFF;
  }
  return false;
}

bool KeepPost(const char* folder, const Body& body) {
  const int fd = ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool kept = WriteAll(fd, body) && ::fsync(fd) == 0 && LinkToFreeName(fd, folder);
  ::close(fd);
  if (!kept) return false;
  const int dir = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  ::fsync(dir);
  ::close(dir);
  return true;
}

}  // namespace

int main() {
  const char* folder = std::getenv("FLOOR_POST_FOLDER");
  const Body body = ReadBody();
  if (folder == nullptr || body.bytes == nullptr || !KeepPost(folder, body)) {
    std::fputs("Content-type: text/html\r\n\r\n<HTML><BODY>Not posted.</BODY></HTML>\r\n", stdout);
    return 1;
  }
  std::fputs("Content-type: text/html\r\n\r\n<HTML><BODY>Posted.</BODY></HTML>\r\n", stdout);
  return 0;
}

/* The floor of the FastCGI figures: a responder that does nothing but answer every request with
 * a fixed page. What a program's FastCGI mode costs beyond this is its own work per request.
 *
 *   floor-fastcgi            serves the listening socket it was handed as standard input
 *   floor-fastcgi PATH       listens on a unix socket at PATH itself
 *
 * One request per connection at a time, as the programs answer; FCGI_KEEP_CONN is honoured. */
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

enum { kBeginRequest = 1, kEndRequest = 3, kParams = 4, kStdin = 5, kStdout = 6 };

static const char kPage[] =
    "Content-type: text/html\r\n\r\n<HTML><BODY>Nothing to see.</BODY></HTML>\r\n";

static int read_all(int fd, unsigned char *into, size_t size) {
  while (size > 0) {
    ssize_t got = read(fd, into, size);
    if (got <= 0) return 0;
    into += got;
    size -= (size_t)got;
  }
  return 1;
}

static int write_all(int fd, const unsigned char *from, size_t size) {
  while (size > 0) {
    ssize_t put = write(fd, from, size);
    if (put <= 0) return 0;
    from += put;
    size -= (size_t)put;
  }
  return 1;
}

static void header(unsigned char *into, int type, unsigned id, size_t length) {
  into[0] = 1;
  into[1] = (unsigned char)type;
  into[2] = (unsigned char)(id >> 8);
  into[3] = (unsigned char)id;
  into[4] = (unsigned char)(length >> 8);
  into[5] = (unsigned char)length;
  into[6] = 0;
  into[7] = 0;
}

/* The answer: the page as one STDOUT record, the empty STDOUT record, END_REQUEST. */
static int answer(int fd, unsigned id) {
  unsigned char out[8 + sizeof kPage + 8 + 16];
  size_t page = sizeof kPage - 1, at = 0;
  header(out, kStdout, id, page);
  memcpy(out + 8, kPage, page);
  at = 8 + page;
  header(out + at, kStdout, id, 0);
  at += 8;
  header(out + at, kEndRequest, id, 8);
  memset(out + at + 8, 0, 8); /* application status 0, FCGI_REQUEST_COMPLETE */
  at += 16;
  return write_all(fd, out, at);
}

/* Reads records until the connection ends or a request without FCGI_KEEP_CONN is answered. */
static void serve_connection(int fd) {
  unsigned char head[8], content[65535 + 255];
  unsigned id = 0;
  int keep = 0;
  while (read_all(fd, head, 8)) {
    size_t length = ((size_t)head[4] << 8) | head[5];
    if (!read_all(fd, content, length + head[6])) return;
    unsigned record_id = ((unsigned)head[2] << 8) | head[3];
    if (head[1] == kBeginRequest && length >= 8) {
      id = record_id;
      keep = content[2] & 1;
    } else if (head[1] == kStdin && length == 0 && record_id == id) {
      if (!answer(fd, id) || !keep) return;
    }
    /* PARAMS and the body's bytes are read and left: the page is fixed. */
  }
}

int main(int argc, char **argv) {
  int listener = 0;
  if (argc > 1) {
    struct sockaddr_un address = {.sun_family = AF_UNIX};
    if (strlen(argv[1]) >= sizeof address.sun_path) return 2;
    strcpy(address.sun_path, argv[1]);
    unlink(argv[1]);
    listener = socket(AF_UNIX, SOCK_STREAM, 0);
    if (listener < 0 || bind(listener, (struct sockaddr *)&address, sizeof address) != 0 ||
        listen(listener, 128) != 0) {
      perror("floor-fastcgi");
      return 2;
    }
  }
  for (;;) {
    int connection = accept(listener, NULL, NULL);
    if (connection < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      perror("floor-fastcgi");
      return 1;
    }
    serve_connection(connection);
    close(connection);
  }
}

/* The floor of the FastCGI figures: a responder that does nothing but answer every request with
 * a fixed page. What a program's FastCGI mode costs beyond this is its own work per request.
 *
 *   floor-fastcgi [--page FILE]          serves the listening socket it was handed as stdin
 *   floor-fastcgi [--page FILE] PATH     listens on a unix socket at PATH itself
 *
 * Without --page the page is a tiny fixed one. With it, the answer is the header line of the
 * wide programs followed by the bytes of FILE (read once, at the start), so that the floor moves
 * as many bytes as the program it is set against and the server's cost of moving them is not
 * counted against the program.
 *
 * One request per connection at a time, as the programs answer; FCGI_KEEP_CONN is honoured. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

enum { kBeginRequest = 1, kEndRequest = 3, kParams = 4, kStdin = 5, kStdout = 6 };

static const char kPage[] =
    "Content-type: text/html\r\n\r\n<HTML><BODY>Nothing to see.</BODY></HTML>\r\n";
static const char kPageHeader[] = "Content-type: text/html; charset=UTF-8\r\n\r\n";

/* The whole answer of every request, its records made once: the page as STDOUT records, the
 * empty STDOUT record, END_REQUEST. The request id is filled in per request. */
static unsigned char *g_answer;
static size_t g_answer_size;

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

/* Frames the page into g_answer; 0 when there is no memory for it. */
static int make_answer(const unsigned char *page, size_t size) {
  size_t records = (size + 65535 - 1) / 65535, at = 0;
  g_answer = malloc(size + records * 8 + 8 + 16);
  if (g_answer == NULL) return 0;
  for (size_t done = 0; done < size;) {
    size_t part = size - done < 65535 ? size - done : 65535;
    header(g_answer + at, kStdout, 0, part);
    memcpy(g_answer + at + 8, page + done, part);
    at += 8 + part;
    done += part;
  }
  header(g_answer + at, kStdout, 0, 0);
  at += 8;
  header(g_answer + at, kEndRequest, 0, 8);
  memset(g_answer + at + 8, 0, 8); /* application status 0, FCGI_REQUEST_COMPLETE */
  g_answer_size = at + 16;
  return 1;
}

/* The page: the header line and the bytes of the file. 0 when it cannot be read. */
static int make_page_answer(const char *path) {
  FILE *file = fopen(path, "rb");
  if (file == NULL) return 0;
  size_t size = sizeof kPageHeader - 1, capacity = size + 65536;
  unsigned char *page = malloc(capacity);
  if (page == NULL) return 0;
  memcpy(page, kPageHeader, size);
  for (size_t got; (got = fread(page + size, 1, capacity - size, file)) > 0;) {
    size += got;
    if (size == capacity) {
      unsigned char *larger = realloc(page, capacity *= 2);
      if (larger == NULL) return 0;
      page = larger;
    }
  }
  fclose(file);
  int made = make_answer(page, size);
  free(page);
  return made;
}

/* Sends the answer with the request's id in every record header. */
static int answer(int fd, unsigned id) {
  for (size_t at = 0; at < g_answer_size;) {
    size_t length = ((size_t)g_answer[at + 4] << 8) | g_answer[at + 5];
    g_answer[at + 2] = (unsigned char)(id >> 8);
    g_answer[at + 3] = (unsigned char)id;
    at += 8 + length;
  }
  return write_all(fd, g_answer, g_answer_size);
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
  if (argc > 2 && strcmp(argv[1], "--page") == 0) {
    if (!make_page_answer(argv[2])) {
      perror(argv[2]);
      return 2;
    }
    argc -= 2;
    argv += 2;
  } else if (!make_answer((const unsigned char *)kPage, sizeof kPage - 1)) {
    return 2;
  }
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

/* The floor of the FastCGI figures: a responder that does nothing but answer every request with
 * a fixed page. What a program's FastCGI mode costs beyond this is its own work per request.
 *
 *   floor-fastcgi [--page FILE [--bound PLAN]]          serves the listening socket it was
 *                                                        handed as stdin
 *   floor-fastcgi [--page FILE [--bound PLAN]] PATH     listens on a unix socket at PATH itself
 *
 * Without --page the page is a tiny fixed one. With it, the answer is the header line of the
 * wide programs followed by the bytes of FILE (read once, at the start), so that the floor moves
 * as many bytes as the program it is set against and the server's cost of moving them is not
 * counted against the program.
 *
 * With --bound as well it is the bound of the FastCGI figures: per request it carries out the
 * plan (see bound-steps.h; names taken from the working directory at the start), listing the
 * folder and reading the files the program must read for the request, and sends the same page
 * in the pieces of the plan, made in a buffer allocated for the request: each piece as STDOUT
 * records in one send before the next step, the last one with the end of the request. The
 * pieces must add up to the answer.
 *
 * One request per connection at a time, as the programs answer; FCGI_KEEP_CONN is honoured.
 * What arrives is read as it comes (one recv for a request that arrives at once), and each
 * answer or piece leaves in one send, so that the floor makes no system call the programs do
 * not make. */
#define _GNU_SOURCE
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "bound-steps.h"

enum { kBeginRequest = 1, kEndRequest = 3, kParams = 4, kStdin = 5, kStdout = 6 };

static const char kPage[] =
    "Content-type: text/html\r\n\r\n<HTML><BODY>Nothing to see.</BODY></HTML>\r\n";
static const char kPageHeader[] = "Content-type: text/html; charset=UTF-8\r\n\r\n";

/* The whole answer of every request, its records made once: the page as STDOUT records, the
 * empty STDOUT record, END_REQUEST. The request id is filled in per request. */
static unsigned char *g_answer;
static size_t g_answer_size;

/* The bound's plan, its answer's bytes (header line and page, unframed) and its scratch. */
static struct plan g_plan;
static unsigned char *g_page;
static size_t g_page_size;
static char *g_scratch;

/* What arrived on the connection and is not handled yet: data[start, end). Room for two
 * records of the largest size. */
static struct {
  int fd;
  size_t start, end;
  unsigned char data[2 * (8 + 65535 + 255)];
} g_in;

/* Makes `size` bytes available at g_in.start; 0 when the connection ends first. */
static int have(size_t size) {
  if (g_in.end - g_in.start >= size) return 1;
  memmove(g_in.data, g_in.data + g_in.start, g_in.end - g_in.start);
  g_in.end -= g_in.start;
  g_in.start = 0;
  while (g_in.end < size) {
    ssize_t got = recv(g_in.fd, g_in.data + g_in.end, sizeof g_in.data - g_in.end, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return 0;
    g_in.end += (size_t)got;
  }
  return 1;
}

static int send_all(int fd, const unsigned char *from, size_t size) {
  while (size > 0) {
    struct iovec part = {(void *)from, size};
    struct msghdr message = {.msg_iov = &part, .msg_iovlen = 1};
    ssize_t put = sendmsg(fd, &message, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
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

/* The page: the header line and the bytes of the file, into g_page. 0 when it cannot be read. */
static int read_page(const char *path) {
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
  g_page = page;
  g_page_size = size;
  return 1;
}

/* Sends the answer with the request's id in every record header. */
static int answer(int fd, unsigned id) {
  for (size_t at = 0; at < g_answer_size;) {
    size_t length = ((size_t)g_answer[at + 4] << 8) | g_answer[at + 5];
    g_answer[at + 2] = (unsigned char)(id >> 8);
    g_answer[at + 3] = (unsigned char)id;
    at += 8 + length;
  }
  return send_all(fd, g_answer, g_answer_size);
}

/* One request of the bound: its answer is made at `at` of `out` as the pieces leave. */
struct bound_request {
  int fd;
  unsigned id;
  unsigned char *out;
  size_t at;
};

/* Frames the piece of the page at `offset` as STDOUT records and sends them at once; the last
 * piece takes the end of the request with it. */
static int send_piece(void *context, size_t offset, size_t size) {
  struct bound_request *request = context;
  unsigned char *first = request->out + request->at;
  for (size_t done = 0; done < size;) {
    size_t part = size - done < 65535 ? size - done : 65535;
    header(request->out + request->at, kStdout, request->id, part);
    memcpy(request->out + request->at + 8, g_page + offset + done, part);
    request->at += 8 + part;
    done += part;
  }
  if (offset + size == g_page_size) {
    header(request->out + request->at, kStdout, request->id, 0);
    header(request->out + request->at + 8, kEndRequest, request->id, 8);
    memset(request->out + request->at + 16, 0, 8);
    request->at += 24;
  }
  unsigned char *end = request->out + request->at;
  return end == first || send_all(request->fd, first, (size_t)(end - first));
}

static int answer_bound(int fd, unsigned id) {
  /* Every piece's records: the page, a header for each 65535 bytes and each piece, the end. */
  size_t room = g_page_size + 8 * (g_page_size / 65535 + g_plan.count) + 24;
  struct bound_request request = {fd, id, malloc(room), 0};
  if (request.out == NULL) return 0;
  int done = run_plan(&g_plan, g_scratch, send_piece, &request);
  free(request.out);
  return done;
}

/* Reads records until the connection ends or a request without FCGI_KEEP_CONN is answered. */
static void serve_connection(int fd) {
  unsigned id = 0;
  int keep = 0;
  g_in.fd = fd;
  g_in.start = g_in.end = 0;
  while (have(8)) {
    const unsigned char *head = g_in.data + g_in.start;
    size_t length = ((size_t)head[4] << 8) | head[5], record = 8 + length + head[6];
    if (!have(record)) return;
    head = g_in.data + g_in.start;
    unsigned record_id = ((unsigned)head[2] << 8) | head[3];
    if (head[1] == kBeginRequest && length >= 8) {
      id = record_id;
      keep = head[8 + 2] & 1;
    } else if (head[1] == kStdin && length == 0 && record_id == id) {
      if (!(g_plan.steps != NULL ? answer_bound(fd, id) : answer(fd, id)) || !keep) return;
    }
    /* PARAMS and the body's bytes are read and left: the page is fixed. */
    g_in.start += record;
  }
}

int main(int argc, char **argv) {
  int listener = 0;
  if (argc > 2 && strcmp(argv[1], "--page") == 0) {
    if (!read_page(argv[2]) || !make_answer(g_page, g_page_size)) {
      perror(argv[2]);
      return 2;
    }
    argc -= 2;
    argv += 2;
    if (argc > 2 && strcmp(argv[1], "--bound") == 0) {
      g_plan = parse_plan(argv[2]);
      g_scratch = malloc(kScratchSize);
      if (g_plan.steps == NULL || g_scratch == NULL || g_plan.answer_size != g_page_size) {
        fprintf(stderr, "floor-fastcgi: the plan's pieces make %zu bytes, the answer is %zu\n",
                g_plan.answer_size, g_page_size);
        return 2;
      }
      argc -= 2;
      argv += 2;
    }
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
    int connection = accept4(listener, NULL, NULL, SOCK_CLOEXEC);
    if (connection < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      perror("floor-fastcgi");
      return 1;
    }
    serve_connection(connection);
    close(connection);
  }
}

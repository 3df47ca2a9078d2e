/* The bound of the per-request figures: a CGI program that makes only the system calls its
 * request must make, and parses nothing beyond what it needs to make them. What a program costs
 * beyond this bound is its own work; what the bound costs beyond floor-cgi.cc is the work the
 * request asks of the system.
 *
 *   bound-cgi pageserve PLAN   pageserve's typical request: the plan (see bound-steps.h) names
 *                              the site folder it lists, the files it reads and the pieces of
 *                              the answer written before each read (requests-bench gives the
 *                              plan of its form page and the piece sizes pageserve writes)
 *   bound-cgi sitefind         a search of the site at DOCUMENT_ROOT for the word that follows
 *                              "searchstring=" in QUERY_STRING (as it stands, up to '&')
 *
 * The pageserve answer is made in a buffer allocated for the request, each piece filled just
 * before it is written, so that the memory it touches is alike; its bytes are not a page.
 *
 * The search walks as sitefind does: each folder opened relative to the one it is listed in,
 * its identity taken with fstat (a folder already on the way down is not entered again), its
 * entries read until there are none; every file whose extension is .htm, .html or .asp in any
 * letter case is read to its end and looked through for the word with memmem (exact bytes),
 * so that every byte read is looked at once. The C library's memmem takes a byte at a time,
 * which on the small site costs more instructions than all of sitefind's run: the bound's
 * search is not the least a search can cost, only its system calls are. The answer, the number
 * of pages that hold the word, leaves in one write. */
#define _GNU_SOURCE
#include <stdio.h>
#include <strings.h>
#include <sys/stat.h>

#include "bound-steps.h"

static int write_all(const char *from, size_t size) {
  while (size > 0) {
    ssize_t put = write(1, from, size);
    if (put <= 0) return 0;
    from += put;
    size -= (size_t)put;
  }
  return 1;
}

static int write_answer_piece(void *answer, size_t offset, size_t size) {
  char *piece = (char *)answer + offset;
  memset(piece, 'x', size);
  return write_all(piece, size);
}

static int serve_page(const char *plan_text) {
  struct plan plan = parse_plan(plan_text);
  char *scratch = malloc(kScratchSize);
  char *answer = malloc(plan.answer_size + 1);
  if (plan.steps == NULL || scratch == NULL || answer == NULL) {
    fputs("bound-cgi: not a plan, or no memory for it\n", stderr);
    return 2;
  }
  return run_plan(&plan, scratch, write_answer_piece, answer) ? 0 : 1;
}

/* Folders this deep and deeper get a listing buffer of their own, freed when they are left. */
enum { kDepthsKept = 32 };

struct search {
  const char *word;
  size_t word_length;
  char *bytes; /* kScratchSize, and the end of the bytes before them that a word may cross */
  char *listings[kDepthsKept]; /* a listing buffer for each depth, kept for the next folder */
  int hits;
};

/* The identities of the folders on the way down, the nearest first. */
struct way_down {
  dev_t device;
  ino_t inode;
  const struct way_down *up;
};

static int is_searched(const char *name) {
  const char *dot = strrchr(name, '.');
  return dot != NULL &&
         (strcasecmp(dot, ".htm") == 0 || strcasecmp(dot, ".html") == 0 ||
          strcasecmp(dot, ".asp") == 0);
}

/* Reads the page to its end; 1 when the word is in it. */
static int page_holds_word(int folder, const char *name, struct search *search) {
  int file = openat(folder, name, O_RDONLY | O_CLOEXEC);
  if (file < 0) return 0;
  size_t kept = 0, carry = search->word_length - 1;
  int found = 0;
  for (;;) {
    ssize_t got = read(file, search->bytes + kept, kScratchSize);
    if (got <= 0) break;
    size_t have = kept + (size_t)got;
    found = found || memmem(search->bytes, have, search->word, search->word_length) != NULL;
    if (got < kScratchSize) break;
    memmove(search->bytes, search->bytes + have - carry, carry);
    kept = carry;
  }
  close(file);
  return found;
}

static void walk(int folder, const struct way_down *up, size_t depth, struct search *search) {
  struct stat identity;
  if (fstat(folder, &identity) != 0) return;
  for (const struct way_down *above = up; above != NULL; above = above->up) {
    if (above->device == identity.st_dev && above->inode == identity.st_ino) return;
  }
  const struct way_down here = {identity.st_dev, identity.st_ino, up};
  char *entries = depth < kDepthsKept ? search->listings[depth] : NULL;
  if (entries == NULL) entries = malloc(kListingSize);
  if (entries == NULL) return;
  if (depth < kDepthsKept) search->listings[depth] = entries;
  for (ssize_t got; (got = getdents64(folder, entries, kListingSize)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const struct dirent64 *entry = (const struct dirent64 *)(entries + at);
      at += entry->d_reclen;
      const char *name = entry->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      int is_folder = entry->d_type == DT_DIR;
      if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
        struct stat target;
        is_folder = fstatat(folder, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
      }
      if (is_folder) {
        int sub = openat(folder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (sub >= 0) {
          walk(sub, &here, depth + 1, search);
          close(sub);
        }
      } else if (is_searched(name)) {
        search->hits += page_holds_word(folder, name, search);
      }
    }
  }
  if (depth >= kDepthsKept) free(entries);
}

static int search_site(void) {
  const char *root = getenv("DOCUMENT_ROOT");
  const char *query = getenv("QUERY_STRING");
  const char *field = query != NULL ? strstr(query, "searchstring=") : NULL;
  if (root == NULL || field == NULL) {
    fputs("bound-cgi: DOCUMENT_ROOT and a searchstring= in QUERY_STRING are needed\n", stderr);
    return 2;
  }
  struct search search = {field + strlen("searchstring="), 0, NULL, {NULL}, 0};
  search.word_length = strcspn(search.word, "&");
  search.bytes = malloc(kScratchSize + search.word_length);
  if (search.word_length == 0 || search.bytes == NULL) return 2;
  int folder = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    walk(folder, NULL, 0, &search);
    close(folder);
  }
  char answer[256];
  int length = snprintf(answer, sizeof answer,
                        "Content-type: text/html\r\n\r\n<HTML><BODY>Found <B>%d</B> hits"
                        "</BODY></HTML>\r\n",
                        search.hits);
  return write_all(answer, (size_t)length) ? 0 : 1;
}

int main(int argc, char **argv) {
  if (argc == 3 && strcmp(argv[1], "pageserve") == 0) return serve_page(argv[2]);
  if (argc == 2 && strcmp(argv[1], "sitefind") == 0) return search_site();
  fputs("usage: bound-cgi pageserve PLAN | bound-cgi sitefind\n", stderr);
  return 2;
}

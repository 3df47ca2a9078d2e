/* The system work of one pageserve request, as a plan of steps that the bounds (bound-cgi.c and
 * floor-fastcgi.c --bound) carry out and nothing more: no parsing of what they read.
 *
 * A plan is a text of words separated by blanks, taken in order:
 *
 *   a number    write that many bytes of the answer, the next piece of it
 *   NAME/       list the folder: open it, read its entries until there are none, close it
 *   NAME        read the file: open it, read it to its end, close it
 *
 * Names that do not begin with '/' are taken from the working directory, made absolute once
 * with getcwd as the programs make their file names. The pieces together are the answer.
 *
 * Include after defining _GNU_SOURCE (getdents64). */
#ifndef BENCH_BOUND_STEPS_H
#define BENCH_BOUND_STEPS_H

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum step_kind { kWriteStep, kListStep, kReadStep };

struct step {
  enum step_kind kind;
  size_t size; /* of the piece, for a write */
  const char *path;
};

struct plan {
  struct step *steps; /* NULL when the text was not a plan or there was no memory */
  size_t count;
  size_t answer_size; /* the pieces' sizes added up */
};

/* Room for a folder's entries (as the programs list them) and for a file's bytes. */
enum { kListingSize = 32768, kScratchSize = 65536 };

static struct plan parse_plan(const char *text) {
  struct plan plan = {NULL, 0, 0};
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == NULL) return plan;
  size_t words = 0, length = strlen(text), cwd_length = strlen(cwd);
  for (const char *at = text; *at;) {
    while (*at == ' ') ++at;
    if (*at) ++words;
    while (*at && *at != ' ') ++at;
  }
  /* The steps, then every name made absolute, in one block. */
  struct step *steps = malloc(words * sizeof *steps + words * (cwd_length + 2) + length + 1);
  if (steps == NULL || words == 0) {
    free(steps);
    return plan;
  }
  char *names = (char *)(steps + words);
  for (const char *at = text; *at;) {
    while (*at == ' ') ++at;
    const char *end = at;
    while (*end && *end != ' ') ++end;
    if (end == at) break;
    struct step *step = &steps[plan.count++];
    size_t word = (size_t)(end - at);
    if (word == strspn(at, "0123456789") && word < 10) {
      step->kind = kWriteStep;
      step->size = (size_t)strtoul(at, NULL, 10);
      step->path = NULL;
      plan.answer_size += step->size;
    } else {
      step->kind = end[-1] == '/' ? kListStep : kReadStep;
      step->size = 0;
      step->path = names;
      if (*at != '/') {
        memcpy(names, cwd, cwd_length);
        names += cwd_length;
        *names++ = '/';
      }
      memcpy(names, at, word);
      names += word;
      *names++ = '\0';
    }
    at = end;
  }
  plan.steps = steps;
  return plan;
}

/* Lists a folder to its end, as the programs look for their fixed names in it. 0 when it
 * cannot be opened. */
static int list_folder(const char *path, char *scratch) {
  int folder = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return 0;
  while (getdents64(folder, scratch, kListingSize) > 0) {
  }
  close(folder);
  return 1;
}

/* Reads a file to its end: a read that fills less than the scratch ends it, as it does for a
 * regular file. 0 when it cannot be opened. */
static int read_file(const char *path, char *scratch) {
  int file = open(path, O_RDONLY | O_CLOEXEC);
  if (file < 0) return 0;
  while (read(file, scratch, kScratchSize) == kScratchSize) {
  }
  close(file);
  return 1;
}

/* Carries out the plan: `write_piece(context, offset, size)` writes the piece of the answer
 * that starts at `offset`. 0 as soon as a step fails. */
static int run_plan(const struct plan *plan, char *scratch,
                    int (*write_piece)(void *context, size_t offset, size_t size),
                    void *context) {
  size_t written = 0;
  for (size_t i = 0; i < plan->count; ++i) {
    const struct step *step = &plan->steps[i];
    int done = step->kind == kWriteStep ? write_piece(context, written, step->size)
               : step->kind == kListStep ? list_folder(step->path, scratch)
                                         : read_file(step->path, scratch);
    if (!done) return 0;
    written += step->size;
  }
  return 1;
}

#endif

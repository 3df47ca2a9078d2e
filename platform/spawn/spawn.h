// Starting a child program and collecting what it writes: a service for the tests only (the
// three programs never start another program). It lives in platform/ because it talks to the
// operating system directly.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform::spawn {

// What the child gets.
struct Request {
  // The program to start. A text with a '/' is used as it stands (a relative one counts from the
  // caller's working directory, not the child's); a bare name is looked up in the caller's PATH.
  std::string program;
  // argv[1] onwards; argv[0] is `program`.
  std::vector<std::string> arguments;
  // Exactly these variables, in this order; nothing of the caller's environment is inherited.
  std::vector<std::pair<std::string, std::string>> environment;
  // The folder the child starts in; empty keeps the caller's.
  std::string workingDirectory;
  // The bytes on the child's standard input, which is closed after them. A child that ends
  // without reading them all is not an error.
  std::string input;
};

// What came back.
struct Result {
  // False when the child could not be started (program missing, not executable, working
  // directory missing, ...); `startError` then holds the errno and nothing else is set.
  bool started = false;
  int startError = 0;
  std::string output;  // every byte the child wrote to standard output
  std::string errors;  // every byte the child wrote to standard error
  // How the child ended: its exit status, or the number of the signal that killed it.
  bool signalled = false;
  int exitStatus = -1;
  int signal = 0;
};

// Starts the child, feeds its input while reading its output and errors (so that neither side
// waits on a full pipe, whatever the sizes), waits for it to end and returns. Blocks until the
// child has ended and closed its output and errors.
Result Run(const Request& request);

}  // namespace platform::spawn

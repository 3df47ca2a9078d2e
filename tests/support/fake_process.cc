/*
 * Serves a fixed input piece by piece and gathers the output, through doubles that stay installed
 * while their FakeProcess lives.
 */
#include "tests/support/fake_process.h"

#include <algorithm>

namespace cgitest {

FakeConsole::FakeConsole(std::string input) : input_(std::move(input)) {}

std::string FakeConsole::ReadInput(std::size_t maxBytes) {
  const std::size_t count = std::min(maxBytes, input_.size() - inputRead_);
  std::string bytes = input_.substr(inputRead_, count);
  inputRead_ += count;
  return bytes;
}

void FakeConsole::WriteOutput(std::string_view bytes) {
  output_.append(bytes);
  ++writeCount_;
}

// scope_ is the last member, so it is destroyed first, while the doubles it was given still exist.
FakeProcess::FakeProcess(Variables variables, std::string input)
    : environment_(std::move(variables)),
      console_(std::move(input)),
      scope_(environment_, console_) {}

}  // namespace cgitest

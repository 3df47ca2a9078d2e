// Test doubles for the process's environment and console, so that code which reads the request
// and writes the response can run inside a test process.
//
//   cgitest::FakeProcess process({{"REQUEST_METHOD", "POST"}, {"CONTENT_LENGTH", "3"}}, "a=1");
//   toolkit::CgiRequest request;       // reads the fake environment and input
//   EXPECT_EQ(process.output(), "");   // every byte written so far
//
// While a FakeProcess lives, platform::ProcessEnvironment() and platform::ProcessConsole() are
// its doubles; the real ones come back when it goes.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/listed_environment.h"
#include "platform/platform.h"

namespace cgitest {

using Variables = platform::Variables;

// An environment holding exactly the given variables (values as UTF-8 bytes), in order.
using FakeEnvironment = platform::ListedEnvironment;

// A console whose input is the given bytes and whose output is gathered.
class FakeConsole final : public platform::Console {
 public:
  explicit FakeConsole(std::string input = {});

  std::string ReadInput(std::size_t maxBytes) override;
  void WriteOutput(std::string_view bytes) override;

  // Every byte written so far, and the number of WriteOutput calls that wrote them.
  const std::string& output() const { return output_; }
  std::size_t writeCount() const { return writeCount_; }
  // How many input bytes have been read so far.
  std::size_t inputRead() const { return inputRead_; }

 private:
  std::string input_;
  std::size_t inputRead_ = 0;
  std::string output_;
  std::size_t writeCount_ = 0;
};

// A fake environment and console, put in place of the process's for the object's lifetime.
class FakeProcess {
 public:
  FakeProcess() : FakeProcess(Variables{}) {}
  FakeProcess(std::initializer_list<Variables::value_type> variables, std::string input = {})
      : FakeProcess(Variables(variables), std::move(input)) {}
  explicit FakeProcess(Variables variables, std::string input = {});
  FakeProcess(const FakeProcess&) = delete;
  FakeProcess& operator=(const FakeProcess&) = delete;

  FakeEnvironment& environment() { return environment_; }
  FakeConsole& console() { return console_; }
  const std::string& output() const { return console_.output(); }

 private:
  FakeEnvironment environment_;
  FakeConsole console_;
  platform::ScopedProcessDouble scope_;
};

}  // namespace cgitest

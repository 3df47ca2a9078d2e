// Bytes that hold a password in plain form: overwritten with zeros before their memory goes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace formpost {

class WipedBytes {
 public:
  explicit WipedBytes(std::size_t size) : bytes_(size, '\0') {}
  explicit WipedBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  ~WipedBytes();
  WipedBytes(const WipedBytes&) = delete;
  WipedBytes& operator=(const WipedBytes&) = delete;

  std::string& bytes() { return bytes_; }
  std::string_view view() const { return bytes_; }

 private:
  std::string bytes_;
};

// Overwrites the text's code units with zeros (in a way the compiler may not leave out).
void Wipe(std::u16string& text);

}  // namespace formpost

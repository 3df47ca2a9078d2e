// What bnsite found or did, one line each, in a form that scripts can rely on:
// "bnsite: LEVEL: TEXT", LEVEL one of ok, made, warning, kept, error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bnsite {

enum class Level { kOk, kMade, kWarning, kKept, kError };

struct Finding {
  Level level;
  std::u16string text;
};

class Report {
 public:
  void Add(Level level, std::u16string text) { findings_.push_back({level, std::move(text)}); }
  void Ok(std::u16string text) { Add(Level::kOk, std::move(text)); }
  void Warn(std::u16string text) { Add(Level::kWarning, std::move(text)); }
  void Error(std::u16string text) { Add(Level::kError, std::move(text)); }

  const std::vector<Finding>& findings() const { return findings_; }
  // True when an error was found, or something asked could not be made (kept or error).
  bool Failed() const;
  // Every finding as its line, LF-ended, in UTF-8.
  std::string Text() const;

 private:
  std::vector<Finding> findings_;
};

}  // namespace bnsite

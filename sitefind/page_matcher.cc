#include "sitefind/page_matcher.h"

#include <cstring>
#include <new>
#include <utility>

#include "platform/platform.h"
#include "sitefind/fold.h"

namespace sitefind {

std::optional<Hit> PageMatcher::MatchFile(const std::string& path, const SearchQuery& query) {
  try {
    return MatchFileOrThrow(path, query);
  } catch (const std::bad_alloc&) {
    // A page too large for its buffers is skipped like one that cannot be read.
    return std::nullopt;
  }
}

std::optional<Hit> PageMatcher::MatchFileOrThrow(const std::string& path,
                                                 const SearchQuery& query) {
  try {
    return MatchHeldFile(path, query);
  } catch (const std::bad_alloc&) {
    asRead_ = std::string();
    folded_ = std::string();
    throw;
  }
}

std::optional<Hit> PageMatcher::MatchHeldFile(const std::string& path, const SearchQuery& query) {
  platform::FileRead read = platform::ReadWholeFile(std::string_view(path), std::move(asRead_));
  asRead_ = std::move(read.bytes);
  if (read.status == platform::FileRead::Status::kTooLarge) throw std::bad_alloc();
  if (!read.ok()) return std::nullopt;

  // Nothing after the first zero byte takes part in any test.
  const void* zero = std::memchr(asRead_.data(), 0, asRead_.size());
  const std::size_t textLength =
      zero == nullptr ? asRead_.size()
                      : static_cast<std::size_t>(static_cast<const char*>(zero) - asRead_.data());
  const std::string_view asRead(asRead_.data(), textLength);

  // The words are found in the bytes as read; only a hit needs the folded copy, from which
  // the marker, the title tags and the description are taken.
  if (!Matches(asRead, query)) return std::nullopt;
  FoldInto(asRead, folded_);
  return Hit{IsDiagramPage(folded_), BuildLinkText(folded_, asRead, path)};
}

}  // namespace sitefind

#include "sitefind/page_matcher.h"

#include <cstring>
#include <utility>

#include "platform/platform.h"
#include "sitefind/fold.h"

namespace sitefind {

std::optional<Hit> PageMatcher::MatchFile(const std::string& path, const SearchQuery& query) {
  platform::FileRead read = platform::ReadWholeFile(std::string_view(path), std::move(asRead_));
  asRead_ = std::move(read.bytes);
  if (!read.ok()) return std::nullopt;

  // Nothing after the first zero byte takes part in any test.
  const void* zero = std::memchr(asRead_.data(), 0, asRead_.size());
  const std::size_t textLength =
      zero == nullptr ? asRead_.size()
                      : static_cast<std::size_t>(static_cast<const char*>(zero) - asRead_.data());
  const std::string_view asRead(asRead_.data(), textLength);
  FoldInto(asRead, folded_);

  if (!Matches(folded_, query)) return std::nullopt;
  return Hit{IsDiagramPage(folded_), BuildLinkText(folded_, asRead, path)};
}

}  // namespace sitefind

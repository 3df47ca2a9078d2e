#include "sitefind/page_facts.h"

#include <algorithm>
#include <utility>

#include "sitefind/fold.h"
#include "sitefind/text_finder.h"

namespace sitefind {
namespace {

const TextFinder& DiagramMarker() {
  static const TextFinder finder("CONTENT_IS_A_BRENNICOR_DIAGRAM");
  return finder;
}
const TextFinder& DescriptionTag() {
  static const TextFinder finder("<META NAME=\"DESCRIPTION\" CONTENT=\"");
  return finder;
}
const TextFinder& TitleOpen() {
  static const TextFinder finder("<TITLE>");
  return finder;
}
const TextFinder& TitleClose() {
  static const TextFinder finder("</TITLE>");
  return finder;
}

// The first place of the finder in the window, as a place in the text.
std::optional<std::uint64_t> FirstIn(const TextFinder& finder, std::string_view window,
                                     std::uint64_t offset) {
  const std::size_t at = finder.Find(window);
  if (at == TextFinder::npos) return std::nullopt;
  return offset + at;
}

// The window's bytes from `from` (a place in the text) on, up to `to` when that is given.
std::string_view Part(std::string_view window, std::uint64_t offset, std::uint64_t from,
                      std::optional<std::uint64_t> to) {
  const std::uint64_t end = offset + window.size();
  const std::uint64_t stop = to ? std::min(*to, end) : end;
  if (from < offset) from = offset;
  if (from >= stop) return {};
  return window.substr(static_cast<std::size_t>(from - offset),
                       static_cast<std::size_t>(stop - from));
}

}  // namespace

std::size_t PageFactsFinder::Overlap() { return DescriptionTag().needle().size() - 1; }

void PageFactsFinder::Look(std::string_view window, std::uint64_t offset) {
  // A place found in an earlier window is the first one: every text no longer than the overlap
  // + 1 lies whole in some window, and the windows come in order.
  if (!isDiagram_) isDiagram_ = DiagramMarker().IsIn(window);
  if (!titleOpen_) titleOpen_ = FirstIn(TitleOpen(), window, offset);
  if (!titleClose_) titleClose_ = FirstIn(TitleClose(), window, offset);
  if (!valueStart_) {
    if (const auto tag = FirstIn(DescriptionTag(), window, offset)) {
      valueStart_ = *tag + DescriptionTag().needle().size();
    }
  }

  // Only the bytes that no earlier window held are added to the texts.
  const std::uint64_t newFrom = std::max(seen_, offset);
  if (titleOpen_) {
    const std::uint64_t start = *titleOpen_ + TitleOpen().needle().size();
    if (!titleClose_ || *titleClose_ > start) {
      title_ += Part(window, offset, std::max(start, newFrom), titleClose_);
    }
    // A closing tag across two windows: its first bytes were taken for the title.
    if (titleClose_ && *titleClose_ > start && title_.size() > *titleClose_ - start) {
      title_.resize(static_cast<std::size_t>(*titleClose_ - start));
    }
  }
  if (valueStart_ && !valueClosed_) ExtractDescription(window, offset, newFrom);
  seen_ = std::max(seen_, offset + window.size());
}

void PageFactsFinder::ExtractDescription(std::string_view window, std::uint64_t offset,
                                         std::uint64_t newFrom) {
  const std::string_view part = Part(window, offset, std::max(*valueStart_, newFrom), {});
  const std::size_t quote = part.find('"');
  valueClosed_ = quote != std::string_view::npos;
  // The quote is no small letter, so it is found in the bytes as read as in the folded ones.
  const std::string_view value = part.substr(0, quote);
  const std::size_t from = description_.size();
  description_.resize(from + value.size());
  std::transform(value.begin(), value.end(),
                 description_.begin() + static_cast<std::ptrdiff_t>(from),
                 [](char c) { return static_cast<char>(FoldByte(static_cast<unsigned char>(c))); });
}

bool PageFactsFinder::complete() const {
  return isDiagram_ && titleOpen_ && titleClose_ && valueStart_ && valueClosed_;
}

PageFacts PageFactsFinder::Facts() const& { return PageFactsFinder(*this).Facts(); }

PageFacts PageFactsFinder::Facts() && {
  PageFacts facts;
  facts.isDiagram = isDiagram_;
  if (titleOpen_ && titleClose_ && *titleOpen_ != 0) {
    const std::uint64_t start = *titleOpen_ + TitleOpen().needle().size();
    if (*titleClose_ > start + 1) facts.title = std::move(title_);
  }
  if (valueClosed_) facts.description = std::move(description_);
  return facts;
}

PageFacts FactsOf(std::string_view text) {
  PageFactsFinder finder;
  finder.Look(text, 0);
  return std::move(finder).Facts();
}

}  // namespace sitefind

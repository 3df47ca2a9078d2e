#include "pageserve/template_scanner.h"

namespace pageserve {
namespace {

constexpr std::string_view kOpening = "<$$EXPANDFILE:";
constexpr std::string_view kClosing = "$$>";
constexpr std::string_view kUserListName = "BNUSERID.OPT";

// True when another opening begins right after the two-byte line end that follows a closing.
bool IsFollowed(std::string_view page, std::size_t afterClosing) {
  constexpr std::size_t kLineEnd = 2;
  if (page.size() - afterClosing < kLineEnd) return false;
  return page.substr(afterClosing + kLineEnd).starts_with(kOpening);
}

// Collects the pieces, merging consecutive page bytes into one run.
class PieceList {
 public:
  explicit PieceList(std::string_view page) : page_(page) {}

  void CopyUpTo(std::size_t end) {
    if (end > runStart_) {
      pieces_.push_back(
          {TemplatePiece::Kind::kPageBytes, page_.substr(runStart_, end - runStart_)});
    }
    runStart_ = end;
  }
  void Skip(std::size_t end) { runStart_ = end; }
  void AddDirective(std::string_view name, bool grouped) {
    pieces_.push_back({TemplatePiece::Kind::kDirective, name, grouped});
  }
  std::vector<TemplatePiece> Take() { return std::move(pieces_); }

 private:
  std::string_view page_;
  std::size_t runStart_ = 0;
  std::vector<TemplatePiece> pieces_;
};

}  // namespace

std::vector<TemplatePiece> ScanTemplate(std::string_view page) {
  page = page.substr(0, page.find('\0'));
  PieceList pieces(page);
  bool groupOpen = false;
  bool groupEnds = false;

  // The first closing at or after the last name's start. Names start further on each time, so
  // it still answers for the next name unless that starts beyond it: the page is searched for
  // closings once from front to back, however many openings share one closing or have none.
  std::size_t nextClosing = 0;
  bool closingKnown = false;
  std::size_t at = 0;
  while ((at = page.find(kOpening, at)) != std::string_view::npos) {
    const std::size_t nameStart = at + kOpening.size();
    if (!closingKnown || (nextClosing != std::string_view::npos && nextClosing < nameStart)) {
      nextClosing = page.find(kClosing, nameStart);
      closingKnown = true;
    }
    const std::size_t closing = nextClosing;
    if (closing == std::string_view::npos) {
      // Only the '<' is dropped; "$$EXPANDFILE:" and the rest are ordinary bytes.
      pieces.CopyUpTo(at);
      pieces.Skip(at + 1);
      at += 1;
      continue;
    }
    const std::string_view name = page.substr(nameStart, closing - nameStart);
    if (name.size() > kMaxDirectiveName) {
      at = nameStart;  // the opening stays in the current run of page bytes
      continue;
    }
    const std::size_t afterClosing = closing + kClosing.size();
    if (IsFollowed(page, afterClosing)) {
      groupOpen = true;
    } else {
      groupEnds = true;
    }
    pieces.CopyUpTo(at);
    pieces.AddDirective(name, groupOpen);
    if (groupEnds) groupOpen = groupEnds = false;
    pieces.Skip(afterClosing);
    at = afterClosing;
  }
  pieces.CopyUpTo(page.size());
  return pieces.Take();
}

std::string ListKeyOf(std::string_view directiveName) {
  constexpr std::size_t kExtension = 4;
  if (directiveName == kUserListName) return std::string(directiveName);
  if (directiveName.size() < kExtension) return std::string(directiveName);
  return std::string(directiveName.substr(0, directiveName.size() - kExtension));
}

}  // namespace pageserve

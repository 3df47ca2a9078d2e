#include "pageserve/option_lines.h"

#include <cstring>

namespace pageserve {
namespace {

constexpr std::size_t kSkippedBytes = 3;

}  // namespace

OptionLineReader::OptionLineReader(std::string_view fileBytes) {
  if (fileBytes.size() <= kSkippedBytes) return;
  data_ = fileBytes.substr(kSkippedBytes);
  data_ = data_.substr(0, data_.find('\0'));
}

std::optional<OptionLine> OptionLineReader::Next() {
  // A line is the bytes up to its LF, less every CR among them: a CR right before the LF makes
  // a CR LF pair, an LF right before a CR an LF CR pair, and any other CR is dropped, so a line
  // holding one is put together from the pieces between.
  bool joining = false;
  std::size_t pieceStart = at_;
  while (at_ < data_.size()) {
    const std::size_t lf = data_.find('\n', at_);
    const std::size_t searched = (lf == std::string_view::npos ? data_.size() : lf) - at_;
    const void* cr = std::memchr(data_.data() + at_, '\r', searched);
    if (cr != nullptr) {
      const std::size_t crAt =
          static_cast<std::size_t>(static_cast<const char*>(cr) - data_.data());
      if (crAt + 1 != lf) {
        // A lone CR: dropped from the text.
        if (!joining) joined_.clear();
        joined_.append(data_.substr(pieceStart, crAt - pieceStart));
        joining = true;
        at_ = crAt + 1;
        pieceStart = at_;
        continue;
      }
    }
    if (lf == std::string_view::npos) break;  // a last line without a line end
    LineEnd end = LineEnd::kLf;
    std::size_t textEnd = lf;
    at_ = lf + 1;
    if (cr != nullptr) {
      end = LineEnd::kPair;
      textEnd = lf - 1;
    } else if (at_ < data_.size() && data_[at_] == '\r') {
      end = LineEnd::kPair;
      ++at_;
    }
    std::string_view text = data_.substr(pieceStart, textEnd - pieceStart);
    if (joining) {
      joined_.append(text);
      text = joined_;
      joining = false;
    }
    if (!text.empty()) return OptionLine{text, end};
    pieceStart = at_;
  }
  at_ = data_.size();
  return std::nullopt;
}

}  // namespace pageserve

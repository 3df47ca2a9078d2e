/*
 * Fills "%s" and "%d" at run time: the format is cut into pieces as the walk goes, and
 * AppendPieces writes them into a string grown once to an upper bound, then trimmed to what was
 * written. PutDecimal also serves the header's literal formats, whose pieces are found at compile
 * time. The templates are instantiated here for char and char16_t, so another character type would
 * not link.
 */
#include "toolkit/format.h"

namespace toolkit {
namespace format_internal {

template <class Char>
Char* PutDecimal(Char* at, std::int64_t number) {
  // Works on the magnitude as unsigned so that the lowest value has no overflow.
  std::uint64_t magnitude =
      number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
  Char digits[kLongestDecimal];
  std::size_t count = 0;
  // Digits come out lowest first: -120 stores 0, 2, 1, and the loop below writes them backwards
  // after the sign. Testing at the end gives zero its one digit.
  do {
    digits[count++] = static_cast<Char>(Char('0') + static_cast<Char>(magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (number < 0) *at++ = Char('-');
  while (count > 0) *at++ = digits[--count];
  return at;
}

template char16_t* PutDecimal(char16_t*, std::int64_t);
template char* PutDecimal(char*, std::int64_t);

namespace {

// The pieces of a format text as they are found, one at a time.
template <class Char>
class PiecesOf {
 public:
  class Iterator {
   public:
    // An empty format is done from the start, so its empty piece is never visited.
    Iterator(std::basic_string_view<Char> format, std::size_t at)
        : format_(format), piece_(NextFormatPiece(format, at)), done_(at >= format.size()) {}
    const FormatPiece& operator*() const { return piece_; }
    Iterator& operator++() {
      // For "a%sb" the first piece has next 3 and the second next 4, the format's size, which ends
      // the walk.
      done_ = piece_.next >= format_.size();
      if (!done_) piece_ = NextFormatPiece(format_, piece_.next);
      return *this;
    }
    bool operator!=(std::nullptr_t) const { return !done_; }

   private:
    std::basic_string_view<Char> format_;
    FormatPiece piece_;
    bool done_;
  };

  explicit PiecesOf(std::basic_string_view<Char> format) : format_(format) {}
  Iterator begin() const { return Iterator(format_, 0); }
  std::nullptr_t end() const { return nullptr; }

 private:
  std::basic_string_view<Char> format_;
};

}  // namespace
}  // namespace format_internal

template <class Char>
void AppendFormatText(std::basic_string<Char>& out, std::basic_string_view<Char> format,
                      std::initializer_list<BasicFormatArg<Char>> args) {
  // The result is never longer than the format with every argument written in full.
  std::size_t longest = format.size();
  // A number counts as 20 characters whatever its value: "%d" with 7 reserves 2 + 20 and keeps 1.
  for (const BasicFormatArg<Char>& arg : args) longest += format_internal::LongestFill(arg);
  format_internal::AppendPieces(out, format, format_internal::PiecesOf<Char>(format), longest,
                                args);
}

template <class Char>
std::basic_string<Char> FormatText(std::basic_string_view<Char> format,
                                   std::initializer_list<BasicFormatArg<Char>> args) {
  std::basic_string<Char> out;
  AppendFormatText(out, format, args);
  return out;
}

template void AppendFormatText(std::u16string&, std::u16string_view,
                               std::initializer_list<BasicFormatArg<char16_t>>);
template void AppendFormatText(std::string&, std::string_view,
                               std::initializer_list<BasicFormatArg<char>>);
template std::u16string FormatText(std::u16string_view,
                                   std::initializer_list<BasicFormatArg<char16_t>>);
template std::string FormatText(std::string_view, std::initializer_list<BasicFormatArg<char>>);

}  // namespace toolkit

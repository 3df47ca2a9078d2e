// printf-style formatting of "%s" and "%d" over wide (UTF-16) or 8-bit text, type-safe.
//
// The format texts of the programs stay visible in the code as they stand. "%s" takes a text,
// "%d" a signed integer written in decimal, "%%" gives '%'. Any other '%' sequence is copied as
// it stands. Too few arguments leave the remaining directives as empty text; extra arguments are
// ignored.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace toolkit {

template <class Char>
class BasicFormatArg {
 public:
  BasicFormatArg(std::basic_string_view<Char> text) : value_(text) {}
  BasicFormatArg(const std::basic_string<Char>& text) : value_(std::basic_string_view<Char>(text)) {}
  BasicFormatArg(const Char* text) : value_(std::basic_string_view<Char>(text)) {}
  template <class Int, std::enable_if_t<std::is_integral_v<Int>, int> = 0>
  BasicFormatArg(Int number) : value_(static_cast<std::int64_t>(number)) {}

  const std::variant<std::basic_string_view<Char>, std::int64_t>& value() const { return value_; }

 private:
  std::variant<std::basic_string_view<Char>, std::int64_t> value_;
};

// One piece of a format text: a run copied as it stands, then (when `fills`) the place of the
// next argument. "%%" ends a run that holds its first '%'.
struct FormatPiece {
  std::size_t at = 0;
  std::size_t size = 0;
  bool fills = false;
  std::size_t next = 0;  // where the next piece begins
};

template <class Char>
constexpr FormatPiece NextFormatPiece(std::basic_string_view<Char> format, std::size_t from) {
  for (std::size_t i = from; i < format.size(); ++i) {
    if (format[i] != Char('%') || i + 1 >= format.size()) continue;
    const Char directive = format[i + 1];
    if (directive == Char('s') || directive == Char('d')) return {from, i - from, true, i + 2};
    if (directive == Char('%')) return {from, i + 1 - from, false, i + 2};
  }
  return {from, format.size() - from, false, format.size()};
}

// A format text split into its pieces when the program is compiled, from a literal: filling it
// in is then a copy of each run and each argument into a text sized once.
template <class Char>
class ParsedFormat {
 public:
  static constexpr std::size_t kMostPieces = 16;

  template <std::size_t N>
  consteval ParsedFormat(const Char (&text)[N]) : text_(text, N - 1) {
    for (std::size_t at = 0; at < text_.size();) {
      if (count_ == kMostPieces) throw "a format text of more pieces than ParsedFormat holds";
      pieces_[count_] = NextFormatPiece(text_, at);
      runsSize_ += pieces_[count_].size;
      at = pieces_[count_++].next;
    }
  }

  std::basic_string_view<Char> text() const { return text_; }
  const FormatPiece* begin() const { return pieces_.data(); }
  const FormatPiece* end() const { return pieces_.data() + count_; }
  // The characters of all runs together.
  std::size_t runsSize() const { return runsSize_; }

 private:
  std::basic_string_view<Char> text_;
  std::array<FormatPiece, kMostPieces> pieces_{};
  std::size_t count_ = 0;
  std::size_t runsSize_ = 0;
};

namespace format_internal {

// The most characters a number takes: 19 digits and a sign.
constexpr std::size_t kLongestDecimal = 20;

template <class Char>
Char* PutDecimal(Char* at, std::int64_t number);

// Copies `bytes` bytes, at least sizeof(Word) and at most twice that, as two words that may
// overlap.
template <class Word>
inline void CopyAsTwoWords(unsigned char* to, const unsigned char* from, std::size_t bytes) {
  Word head, tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + bytes - sizeof tail, sizeof tail);
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + bytes - sizeof tail, &tail, sizeof tail);
}

// Copies the text to `at`. The runs and arguments of a format are mostly a few bytes long: those
// are copied by two fixed-size moves that may overlap, which costs less than a call.
template <class Char>
inline Char* PutText(Char* at, std::basic_string_view<Char> text) {
  const std::size_t bytes = text.size() * sizeof(Char);
  const auto* from = reinterpret_cast<const unsigned char*>(text.data());
  auto* to = reinterpret_cast<unsigned char*>(at);
  if (bytes > 16) {
    std::memcpy(to, from, bytes);
  } else if (bytes >= 8) {
    CopyAsTwoWords<std::uint64_t>(to, from, bytes);
  } else if (bytes >= 4) {
    CopyAsTwoWords<std::uint32_t>(to, from, bytes);
  } else {
    for (std::size_t i = 0; i < bytes; ++i) to[i] = from[i];
  }
  return at + text.size();
}

template <class Char>
inline std::size_t LongestFill(const BasicFormatArg<Char>& arg) {
  const auto* text = std::get_if<std::basic_string_view<Char>>(&arg.value());
  return text != nullptr ? text->size() : kLongestDecimal;
}

template <class Char>
inline Char* PutArgument(Char* at, const BasicFormatArg<Char>& arg) {
  if (const auto* text = std::get_if<std::basic_string_view<Char>>(&arg.value())) {
    return PutText(at, *text);
  }
  return PutDecimal(at, std::get<std::int64_t>(arg.value()));
}

// Writes the pieces from `pieces` (a range of FormatPiece) with the arguments in order into
// `out` after what it holds; `longest` is the most the result can take.
template <class Char, class Pieces>
inline void AppendPieces(std::basic_string<Char>& out, std::basic_string_view<Char> format,
                         const Pieces& pieces, std::size_t longest,
                         std::initializer_list<BasicFormatArg<Char>> args) {
  const std::size_t start = out.size();
  out.resize(start + longest);
  Char* const begin = out.data() + start;
  Char* at = begin;
  auto next = args.begin();
  for (const FormatPiece& piece : pieces) {
    at = PutText(at, format.substr(piece.at, piece.size));
    if (piece.fills && next != args.end()) at = PutArgument(at, *next++);
  }
  out.resize(start + static_cast<std::size_t>(at - begin));
}

}  // namespace format_internal

// Appends the formatted text to `out`.
template <class Char>
void AppendFormatText(std::basic_string<Char>& out, std::basic_string_view<Char> format,
                      std::initializer_list<BasicFormatArg<Char>> args);

template <class Char>
std::basic_string<Char> FormatText(std::basic_string_view<Char> format,
                                   std::initializer_list<BasicFormatArg<Char>> args);

extern template void AppendFormatText(std::u16string&, std::u16string_view,
                                      std::initializer_list<BasicFormatArg<char16_t>>);
extern template void AppendFormatText(std::string&, std::string_view,
                                      std::initializer_list<BasicFormatArg<char>>);
extern template std::u16string FormatText(std::u16string_view,
                                          std::initializer_list<BasicFormatArg<char16_t>>);
extern template std::string FormatText(std::string_view,
                                       std::initializer_list<BasicFormatArg<char>>);

template <class... Args>
std::u16string Format(std::u16string_view format, const Args&... args) {
  return FormatText<char16_t>(format, {BasicFormatArg<char16_t>(args)...});
}
template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
  return FormatText<char>(format, {BasicFormatArg<char>(args)...});
}

// The same with a literal format, appended to `out`: a text made of many formatted pieces (the
// entries of a list) is made in one string, each piece sized once.
template <class Char, class... Args>
void AppendFormatted(std::basic_string<Char>& out, const ParsedFormat<Char>& format,
                     std::initializer_list<BasicFormatArg<Char>> args) {
  std::size_t longest = format.runsSize();
  for (const BasicFormatArg<Char>& arg : args) longest += format_internal::LongestFill(arg);
  format_internal::AppendPieces(out, format.text(), format, longest, args);
}
template <class... Args>
void AppendFormat(std::u16string& out, const ParsedFormat<char16_t>& format,
                  const Args&... args) {
  AppendFormatted<char16_t>(out, format, {BasicFormatArg<char16_t>(args)...});
}
template <class... Args>
void AppendFormat(std::string& out, const ParsedFormat<char>& format, const Args&... args) {
  AppendFormatted<char>(out, format, {BasicFormatArg<char>(args)...});
}

}  // namespace toolkit

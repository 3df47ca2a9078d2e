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
#include <tuple>
#include <type_traits>
#include <utility>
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

// A format text given as a template argument (a literal): its pieces are found when the
// program is compiled, so filling it in is a copy of each run, of a size known then, and of each
// argument into a text sized once.
template <class Char, std::size_t N>
struct FormatLiteral {
  using CharType = Char;
  consteval FormatLiteral(const Char (&literal)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = literal[i];
  }
  constexpr std::basic_string_view<Char> view() const { return {text, N - 1}; }

  Char text[N] = {};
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

template <auto Format>
constexpr std::size_t CountPieces() {
  std::size_t count = 0;
  for (std::size_t at = 0; at < Format.view().size();) {
    at = NextFormatPiece(Format.view(), at).next;
    ++count;
  }
  return count;
}

template <auto Format>
constexpr std::array<FormatPiece, CountPieces<Format>()> PiecesOfLiteral() {
  std::array<FormatPiece, CountPieces<Format>()> pieces{};
  std::size_t at = 0;
  for (FormatPiece& piece : pieces) {
    piece = NextFormatPiece(Format.view(), at);
    at = piece.next;
  }
  return pieces;
}

// The argument the piece fills in: one for each filling piece before it.
template <std::size_t N>
constexpr std::size_t ArgumentOf(const std::array<FormatPiece, N>& pieces, std::size_t piece) {
  std::size_t argument = 0;
  for (std::size_t i = 0; i < piece; ++i) {
    if (pieces[i].fills) ++argument;
  }
  return argument;
}

// An argument as it is filled in: a text or a number.
template <class Char>
std::basic_string_view<Char> FillOf(std::basic_string_view<Char> text) {
  return text;
}
template <class Char, class Int, std::enable_if_t<std::is_integral_v<Int>, int> = 0>
std::int64_t FillOf(Int number) {
  return static_cast<std::int64_t>(number);
}

template <class Char>
inline std::size_t LongestOf(std::basic_string_view<Char> text) {
  return text.size();
}
inline std::size_t LongestOf(std::int64_t) { return kLongestDecimal; }

template <class Char>
inline Char* PutFill(Char* at, std::basic_string_view<Char> text) {
  return PutText(at, text);
}
template <class Char>
inline Char* PutFill(Char* at, std::int64_t number) {
  return PutDecimal(at, number);
}

template <FormatPiece Piece, std::size_t Argument, class Char, class Fills>
inline Char* PutPiece(Char* at, const Char* format, const Fills& fills) {
  if constexpr (Piece.size != 0) {
    std::memcpy(at, format + Piece.at, Piece.size * sizeof(Char));
    at += Piece.size;
  }
  if constexpr (Piece.fills && Argument < std::tuple_size_v<Fills>) {
    at = PutFill(at, std::get<Argument>(fills));
  }
  return at;
}

// Writes each of the pieces, runs and arguments, one after another.
template <auto Pieces, std::size_t... I, class Char, class Fills>
inline Char* PutPieces(Char* at, const Char* format, const Fills& fills,
                       std::index_sequence<I...>) {
  ((at = PutPiece<Pieces[I], ArgumentOf(Pieces, I)>(at, format, fills)), ...);
  return at;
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

// The same with a literal format, appended to `out`: AppendFormat<"...%s...">(out, text). A
// text made of many formatted pieces (the entries of a list) is made in one string, each piece
// sized once.
template <FormatLiteral Format, class... Args>
void AppendFormat(std::basic_string<typename decltype(Format)::CharType>& out,
                  const Args&... args) {
  using Char = typename decltype(Format)::CharType;
  static constexpr auto kPieces = format_internal::PiecesOfLiteral<Format>();
  const std::tuple fills{format_internal::FillOf<Char>(args)...};
  const std::size_t longest =
      Format.view().size() +
      (std::size_t{0} + ... + format_internal::LongestOf(format_internal::FillOf<Char>(args)));
  const std::size_t start = out.size();
  out.resize(start + longest);
  Char* const begin = out.data() + start;
  Char* at = begin;
  at = format_internal::PutPieces<kPieces>(at, Format.text, fills,
                                           std::make_index_sequence<kPieces.size()>());
  out.resize(start + static_cast<std::size_t>(at - begin));
}

}  // namespace toolkit

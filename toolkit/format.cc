#include "toolkit/format.h"

#include <algorithm>

namespace toolkit {
namespace {

// The most characters a number takes: 19 digits and a sign.
constexpr std::size_t kLongestDecimal = 20;

template <class Char>
Char* PutDecimal(Char* at, std::int64_t number) {
  // Works on the magnitude as unsigned so that the lowest value has no overflow.
  std::uint64_t magnitude =
      number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
  Char digits[kLongestDecimal];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<Char>(Char('0') + static_cast<Char>(magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (number < 0) *at++ = Char('-');
  while (count > 0) *at++ = digits[--count];
  return at;
}

template <class Char>
Char* PutText(Char* at, std::basic_string_view<Char> text) {
  return std::copy(text.begin(), text.end(), at);
}

template <class Char>
Char* PutArgument(Char* at, const BasicFormatArg<Char>& arg) {
  if (const auto* text = std::get_if<std::basic_string_view<Char>>(&arg.value())) {
    return PutText(at, *text);
  }
  return PutDecimal(at, std::get<std::int64_t>(arg.value()));
}

}  // namespace

template <class Char>
void AppendFormatText(std::basic_string<Char>& out, std::basic_string_view<Char> format,
                      std::initializer_list<BasicFormatArg<Char>> args) {
  // The result is never longer than the format with every argument written in full: each
  // directive gives at most its one argument, "%%" gives one character for two.
  std::size_t longest = format.size();
  for (const BasicFormatArg<Char>& arg : args) {
    const auto* text = std::get_if<std::basic_string_view<Char>>(&arg.value());
    longest += text != nullptr ? text->size() : kLongestDecimal;
  }
  const std::size_t start = out.size();
  out.resize(start + longest);
  Char* const begin = out.data() + start;
  Char* at = begin;

  auto next = args.begin();
  std::size_t i = 0;
  while (i < format.size()) {
    const std::size_t percent = format.find(Char('%'), i);
    if (percent == std::basic_string_view<Char>::npos) {
      at = PutText(at, format.substr(i));
      break;
    }
    at = PutText(at, format.substr(i, percent - i));
    const Char directive = percent + 1 < format.size() ? format[percent + 1] : Char(0);
    if (directive != Char('s') && directive != Char('d') && directive != Char('%')) {
      *at++ = Char('%');
      i = percent + 1;
      continue;
    }
    i = percent + 2;
    if (directive == Char('%')) {
      *at++ = Char('%');
    } else if (next != args.end()) {
      at = PutArgument(at, *next++);
    }
  }
  out.resize(start + static_cast<std::size_t>(at - begin));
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

// printf-style formatting of "%s" and "%d" over wide (UTF-16) or 8-bit text, type-safe.
//
// The format texts of the programs stay visible in the code as they stand. "%s" takes a text,
// "%d" a signed integer written in decimal, "%%" gives '%'. Any other '%' sequence is copied as
// it stands. Too few arguments leave the remaining directives as empty text; extra arguments are
// ignored.
#pragma once

#include <cstdint>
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

// The same, appended to `out`: a text made of many formatted pieces is made in one string.
template <class... Args>
void AppendFormat(std::u16string& out, std::u16string_view format, const Args&... args) {
  AppendFormatText<char16_t>(out, format, {BasicFormatArg<char16_t>(args)...});
}
template <class... Args>
void AppendFormat(std::string& out, std::string_view format, const Args&... args) {
  AppendFormatText<char>(out, format, {BasicFormatArg<char>(args)...});
}

}  // namespace toolkit

#include "toolkit/format.h"

namespace toolkit {
namespace {

template <class Char>
void AppendDecimal(std::basic_string<Char>& out, std::int64_t number) {
  // Works on the magnitude as unsigned so that the lowest value has no overflow.
  std::uint64_t magnitude =
      number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
  Char digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<Char>(Char('0') + static_cast<Char>(magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (number < 0) out.push_back(Char('-'));
  while (count > 0) out.push_back(digits[--count]);
}

template <class Char>
void AppendArgument(std::basic_string<Char>& out, const BasicFormatArg<Char>& arg) {
  if (const auto* text = std::get_if<std::basic_string_view<Char>>(&arg.value())) {
    out.append(*text);
  } else {
    AppendDecimal(out, std::get<std::int64_t>(arg.value()));
  }
}

}  // namespace

template <class Char>
std::basic_string<Char> FormatText(std::basic_string_view<Char> format,
                                   std::initializer_list<BasicFormatArg<Char>> args) {
  std::basic_string<Char> out;
  std::size_t size = format.size();
  for (const BasicFormatArg<Char>& arg : args) {
    if (const auto* text = std::get_if<std::basic_string_view<Char>>(&arg.value())) {
      size += text->size();
    }
  }
  out.reserve(size);
  auto next = args.begin();
  std::size_t i = 0;
  while (i < format.size()) {
    const std::size_t percent = format.find(Char('%'), i);
    if (percent == std::basic_string_view<Char>::npos) {
      out.append(format.substr(i));
      break;
    }
    out.append(format.substr(i, percent - i));
    const Char directive = percent + 1 < format.size() ? format[percent + 1] : Char(0);
    if (directive != Char('s') && directive != Char('d') && directive != Char('%')) {
      out.push_back(Char('%'));
      i = percent + 1;
      continue;
    }
    i = percent + 2;
    if (directive == Char('%')) {
      out.push_back(Char('%'));
    } else if (next != args.end()) {
      AppendArgument(out, *next++);
    }
  }
  return out;
}

template std::u16string FormatText(std::u16string_view,
                                   std::initializer_list<BasicFormatArg<char16_t>>);
template std::string FormatText(std::string_view, std::initializer_list<BasicFormatArg<char>>);

}  // namespace toolkit

#include "toolkit/fixed_names.h"

#include <algorithm>

#include "platform/platform.h"
#include "toolkit/text.h"

namespace toolkit {
namespace {

// The folder's listing; an empty prefix names the working directory.
template <class Char>
auto ListingOf(std::basic_string_view<Char> prefix) {
  static constexpr Char kHere[] = {Char('.'), Char(0)};
  return platform::ListFolder(prefix.empty() ? std::basic_string_view<Char>(kHere) : prefix);
}

// The first of the entries whose name equals `name` ignoring ASCII case.
template <class Entries, class Char>
auto FirstEqualIgnoringCase(const Entries& entries, std::basic_string_view<Char> name) {
  return std::find_if(entries.begin(), entries.end(), [&](const auto& entry) {
    return EqualIgnoringAsciiCase(std::basic_string_view<Char>(entry.name), name);
  });
}

// The first entry of the folder whose name equals `name` ignoring ASCII case.
template <class Char>
std::optional<std::basic_string<Char>> FindIgnoringCase(std::basic_string_view<Char> prefix,
                                                        std::basic_string_view<Char> name) {
  if (const auto entries = ListingOf(prefix)) {
    if (const auto found = FirstEqualIgnoringCase(*entries, name); found != entries->end()) {
      std::basic_string<Char> path(prefix);
      path.append(found->name);
      return path;
    }
  }
  return std::nullopt;
}

// The exact name when an entry of it exists, else the first entry that equals it ignoring case.
template <class Char>
std::optional<std::basic_string<Char>> Find(std::basic_string_view<Char> prefix,
                                            std::basic_string_view<Char> name) {
  std::basic_string<Char> exact(prefix);
  exact.append(name);
  if (platform::Exists(std::basic_string_view<Char>(exact))) return exact;
  return FindIgnoringCase(prefix, name);
}

template <class Char>
std::basic_string<Char> LookUp(std::basic_string_view<Char> prefix,
                               std::basic_string_view<Char> name) {
  if (std::optional<std::basic_string<Char>> found = Find(prefix, name)) return std::move(*found);
  std::basic_string<Char> exact(prefix);
  exact.append(name);
  return exact;
}

template <class Char>
FixedNameFile<Char> ReadFile(std::basic_string_view<Char> prefix,
                             std::basic_string_view<Char> name) {
  FixedNameFile<Char> file;
  file.path.assign(prefix);
  file.path.append(name);
  file.read = platform::ReadWholeFile(std::basic_string_view<Char>(file.path));
  // Not there by its exact name. An entry of that name that cannot be opened as missing (a link
  // to nothing) is still the one the look-up takes.
  if (file.read.status != platform::FileRead::Status::kNotFound ||
      platform::Exists(std::basic_string_view<Char>(file.path))) {
    return file;
  }
  // The exact name is not there (just checked): only the listing is left to look at.
  std::optional<std::basic_string<Char>> found = FindIgnoringCase(prefix, name);
  if (!found || *found == file.path) return file;
  file.path = std::move(*found);
  file.read = platform::ReadWholeFile(std::basic_string_view<Char>(file.path));
  return file;
}

}  // namespace

bool HasFixedName(std::u16string_view prefix, std::u16string_view name) {
  if (const auto entries = ListingOf(prefix)) {
    return FirstEqualIgnoringCase(*entries, name) != entries->end();
  }
  std::u16string exact(prefix);
  exact.append(name);
  return platform::Exists(exact);
}

FixedNameFile<char16_t> ReadFixedNameFile(std::u16string_view prefix, std::u16string_view name) {
  return ReadFile(prefix, name);
}

FixedNameFile<char> ReadFixedNameFile(std::string_view prefix, std::string_view name) {
  return ReadFile(prefix, name);
}

std::u16string FixedNamePath(std::u16string_view prefix, std::u16string_view name) {
  return LookUp(prefix, name);
}

std::string FixedNamePath(std::string_view prefix, std::string_view name) {
  return LookUp(prefix, name);
}

}  // namespace toolkit

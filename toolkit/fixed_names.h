// The fixed names that steer the programs ("BRENNICOR.SEC", "validusers.txt", "Passwrd",
// "htmlpath", "debug", "BN_HTML_UPDATE") are looked up as Windows looks them up, regardless of
// letter case: the exact name first, else the first entry of the folder whose name equals it
// ignoring ASCII case. (A site copied from Windows may hold "PASSWRD" or "brennicor.sec".)
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace toolkit {

// `prefix` is the text that stands before the name in the path (a folder text with its
// separator, possibly doubled). Returns prefix + the name as the folder holds it: the exact
// name when an entry of that name exists or when no entry matches ignoring case, else the
// first entry whose name equals it ignoring ASCII case.
std::u16string FixedNamePath(std::u16string_view prefix, std::u16string_view name);
std::string FixedNamePath(std::string_view prefix, std::string_view name);

// True when the folder holds an entry of that name in any letter case (a marker such as
// "debug", whose presence is all that counts). The listing answers for the exact name as well,
// so the name is tested on its own only when the folder cannot be listed.
bool HasFixedName(std::u16string_view prefix, std::u16string_view name);

// A fixed name's file read whole: the path FixedNamePath gives and what reading it gave.
template <class Char>
struct FixedNameFile {
  std::basic_string<Char> path;
  platform::FileRead read;
};

// Reads the file of the fixed name at the path FixedNamePath gives, with one look-up fewer
// when the exact name is there: it is opened at once, and the folder is searched only when no
// entry of that name exists.
FixedNameFile<char16_t> ReadFixedNameFile(std::u16string_view prefix, std::u16string_view name);
FixedNameFile<char> ReadFixedNameFile(std::string_view prefix, std::string_view name);

}  // namespace toolkit

// The fixed names that steer the programs ("BRENNICOR.SEC", "validusers.txt", "Passwrd",
// "htmlpath", "debug", "BN_HTML_UPDATE") are looked up as Windows looks them up, regardless of
// letter case: the exact name first, else the first entry of the folder whose name equals it
// ignoring ASCII case. (A site copied from Windows may hold "PASSWRD" or "brennicor.sec".)
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace toolkit {

// `prefix` is the text that stands before the name in the path (a folder text with its
// separator, possibly doubled). Returns prefix + the name as the folder holds it: the exact
// name when an entry of that name exists or when no entry matches ignoring case, else the
// first entry whose name equals it ignoring ASCII case.
std::u16string FixedNamePath(std::u16string_view prefix, std::u16string_view name);
std::string FixedNamePath(std::string_view prefix, std::string_view name);

// prefix + the name as the folder holds it, as above, when the folder holds an entry of that
// name (in any letter case); nothing when it holds none.
std::optional<std::u16string> FindFixedName(std::u16string_view prefix, std::u16string_view name);

}  // namespace toolkit

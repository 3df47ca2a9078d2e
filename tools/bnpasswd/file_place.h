// Which file a FILE argument names, and the folder formpost's check mode would be given for it.
#pragma once

#include <string>
#include <string_view>

namespace bnpasswd {

struct FilePlace {
  std::u16string path;    // the password file
  std::u16string folder;  // the folder that holds it
  // True when formpost, asked about `folder`, reads this very file ("Passwrd" looked up as
  // formpost looks it up: the exact name first, else any letter case).
  bool readByFormpost = false;
};

// A FILE that names a folder stands for the "Passwrd" file of that folder.
FilePlace PlacePasswordFile(std::u16string_view file);

}  // namespace bnpasswd

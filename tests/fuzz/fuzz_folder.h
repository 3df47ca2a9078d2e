// A scratch folder that lives as long as the fuzzing process, for harnesses whose parsers read
// their input from files (the site's guard files, the password file, pages).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace fuzzing {

// The folder, made on first use under the system's temporary folder; removed at exit.
const std::filesystem::path& FuzzFolder();

// The folder as the programs name folders: UTF-16 and UTF-8, ending in a separator.
const std::u16string& FuzzFolderText();
const std::string& FuzzFolderNarrow();

// Replaces the file `name` of the folder with the bytes.
void PutFile(std::string_view name, std::string_view bytes);

}  // namespace fuzzing

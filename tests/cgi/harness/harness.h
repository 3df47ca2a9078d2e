// Runs a built program as a web server runs a CGI program, and lays out site folders for it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cgitest {

// What the web server hands the program.
struct Call {
  std::string program;                          // "formpost", "pageserve", "sitefind", ... or a path
  std::filesystem::path workingDirectory;       // the folder the program starts in
  std::vector<std::pair<std::string, std::string>> environment;  // exactly these variables
  std::string input;                            // the bytes on standard input
  std::vector<std::string> arguments;           // command-line arguments after the program name
};

// What came back.
struct Run {
  std::string output;  // every byte written to standard output
  std::string errors;  // every byte written to standard error
  int status = -1;     // exit status; 128 + signal number when killed by a signal
};

// Starts the program with the call's working directory, environment, input and arguments,
// waits for it and returns its output. Runs through an emulator (SITE_CGI_EMULATOR, for example
// wine) when the build names one.
Run RunProgram(const Call& call);

// Where the build put the program (build/bin/<name>, with ".exe" in the Windows build).
std::filesystem::path ProgramPath(std::string_view name);

// A new empty folder under the system's temporary folder, removed with everything in it when
// the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes the bytes to the file, creating the folders on the way.
void WriteFile(const std::filesystem::path& file, std::string_view bytes);
// The whole file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);
// UTF-16LE bytes of the text, with the byte-order mark FF FE in front unless told otherwise.
std::string Utf16Le(std::u16string_view text, bool withMark = true);
// UTF-16LE bytes of UTF-8 text.
std::string Utf16LeFromUtf8(std::string_view utf8, bool withMark = true);
// The text with every LF written as CR LF, as the programs write their own text.
std::string Crlf(std::string_view text);
// The environment of a GET request with the query string (REQUEST_METHOD, QUERY_STRING,
// SERVER_NAME=localhost), plus the extra variables.
std::vector<std::pair<std::string, std::string>> GetRequest(
    std::string_view query, std::vector<std::pair<std::string, std::string>> extra = {});
// The environment of a POST request with the body's length (REQUEST_METHOD, CONTENT_LENGTH,
// CONTENT_TYPE, SERVER_NAME=localhost), plus the extra variables; the body goes in Call::input.
std::vector<std::pair<std::string, std::string>> PostRequest(
    std::string_view body, std::vector<std::pair<std::string, std::string>> extra = {});

}  // namespace cgitest

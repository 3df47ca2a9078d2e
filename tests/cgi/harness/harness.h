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
  // "formpost", "pageserve", "sitefind", ... or a path
  std::string program;
  // the folder the program starts in
  std::filesystem::path workingDirectory;
  // exactly these variables
  std::vector<std::pair<std::string, std::string>> environment;
  // the bytes on standard input
  std::string input;
  // command-line arguments after the program name
  std::vector<std::string> arguments;
};

// What came back.
struct Run {
  std::string output;  // every byte written to standard output
  std::string errors;  // every byte written to standard error
  int status = -1;     // exit status; 128 + signal number when killed by a signal
};

// Starts the program with the call's working directory, environment, input and arguments,
// waits for it and returns its output. Runs through an emulator (SITE_CGI_EMULATOR, for example
// wine) when the build names one; the emulator also gets the variables it needs from the test's
// own environment (WINEPREFIX, WINEDEBUG, WINESERVER, WINEDLLOVERRIDES, HOME, PATH, DISPLAY) and
// LANG=C.UTF-8, each unless the call sets it. A program that cannot be started gives status -1
// and the reason in `errors`.
Run RunProgram(const Call& call);

// Where the build put the program (build/bin/<name>, with ".exe" in the Windows build); a name
// that holds a '/' is taken as a path and returned as it stands. At run time the test's own
// environment may point elsewhere: CGI_PROGRAM_DIR, CGI_PROGRAM_SUFFIX and CGI_EMULATOR (for
// example "wine"), when set, replace the build's folder, suffix and emulator.
std::filesystem::path ProgramPath(std::string_view name);

// True when the programs run through an emulator (the Windows build under Wine), so that a test
// can expect what differs there (for example the variables the emulator adds to the environment).
bool UnderEmulator();

// True when the programs run through a wrapper (CGI_WRAPPER, for example as FastCGI responders),
// so that a test can expect what a long-running process shows differently (its own command line)
// or cannot carry (a variable longer than the protocol's per-variable limit).
bool UnderWrapper();

// The lines of an environment dump ("NAME=value" and `lineEnd` each) that name one of the
// call's variables, in the call's order. Under the emulator the program's environment also holds
// the variables the emulator adds, in an order of its own; this part is the same on every
// platform. A dump whose lines do not all end in `lineEnd` is returned as it stands.
std::string CallsOwnVariables(std::string_view dump, std::string_view lineEnd,
                              const std::vector<std::pair<std::string, std::string>>& environment);

// A new empty folder under the system's temporary folder, removed with everything in it when
// the object goes (read-only files and folders a test made included; links are removed, never
// followed).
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

// Writes the bytes to the file, creating the folders on the way; throws std::runtime_error when
// it cannot, so that a test whose site could not be laid out fails at once.
void WriteFile(const std::filesystem::path& file, std::string_view bytes);
// The whole file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);
// UTF-16LE bytes of the text, with the byte-order mark FF FE in front unless told otherwise.
std::string Utf16Le(std::u16string_view text, bool withMark = true);
// UTF-16LE bytes of UTF-8 text (each byte that is not part of well-formed UTF-8 gives U+FFFD).
std::string Utf16LeFromUtf8(std::string_view utf8, bool withMark = true);
// The text with every LF written as CR LF, as the programs write their own text.
std::string Crlf(std::string_view text);
// The environment of a GET request with the query string (REQUEST_METHOD, QUERY_STRING,
// SERVER_NAME=localhost), plus the extra variables. An extra variable of the same name as one of
// the request's replaces it in place.
std::vector<std::pair<std::string, std::string>> GetRequest(
    std::string_view query, std::vector<std::pair<std::string, std::string>> extra = {});
// The environment of a POST request with the body's length (REQUEST_METHOD, CONTENT_LENGTH,
// CONTENT_TYPE, SERVER_NAME=localhost), plus the extra variables as for GetRequest; the body goes
// in Call::input.
std::vector<std::pair<std::string, std::string>> PostRequest(
    std::string_view body, std::vector<std::pair<std::string, std::string>> extra = {});

}  // namespace cgitest

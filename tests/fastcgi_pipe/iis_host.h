// The web server's side of a FastCGI program on Windows, as IIS plays it: a named pipe whose
// server end becomes the program's standard input, the program started on it, and connections
// from the web server's side of the pipe. Also the program started once as a CGI program, for
// the answer to compare with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/handle.h"

namespace pipetest {

using Variables = std::vector<std::pair<std::string, std::string>>;

// Where the build put the program: bin/<name>.exe beside the tests' folder.
std::filesystem::path ProgramPath(const std::string& name);

// Runs the program as a CGI host does (exactly these variables, the body through an anonymous
// pipe on standard input) in `folder`, and returns every byte of its standard output.
std::string RunAsCgi(const std::filesystem::path& program, const std::filesystem::path& folder,
                     const Variables& variables, const std::string& body);

// How the pipe's server end is made: for overlapped I/O or for synchronous I/O. The web server
// chooses, the program has to serve both.
enum class PipeKind { kOverlapped, kSynchronous };

// What came back for one request.
struct Answer {
  std::string output;                 // the STDOUT stream's bytes
  bool ended = false;                 // END_REQUEST arrived
  std::uint8_t protocolStatus = 0xFF; // that of END_REQUEST
  std::string stderrBytes;            // the STDERR stream's bytes
};

// One connection of the web server to the program's pipe.
class Connection {
 public:
  explicit Connection(platform::win32::FileHandle pipe) : pipe_(std::move(pipe)) {}
  bool valid() const { return pipe_.valid(); }

  // Sends one request (BEGIN_REQUEST with the keep-connection flag as asked, the variables as
  // PARAMS, the body as STDIN) and reads records until its END_REQUEST or the end of the pipe.
  Answer Exchange(std::uint16_t requestId, const Variables& params, const std::string& body,
                  bool keepConnection);
  // True when the program has ended the connection: a read finds the pipe broken or
  // disconnected, with no byte left in it.
  bool EndedByProgram();

 private:
  platform::win32::FileHandle pipe_;
  std::string received_;  // bytes read past the records handled so far
};

// The program started as IIS starts a FastCGI program: the server end of a new named pipe
// (duplex, byte mode, one instance) as its standard input, the pipe's name in _FCGI_X_PIPE_,
// started in `folder`. Stopped when the object goes.
class Responder {
 public:
  Responder(const std::filesystem::path& program, const std::filesystem::path& folder,
            PipeKind kind);
  ~Responder();
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  bool started() const { return process_.valid(); }
  // Connects as the web server does (CreateFileW on the pipe's name), waiting while the
  // program has not yet taken up the next connection.
  Connection Connect();

 private:
  std::wstring pipeName_;
  platform::win32::KernelHandle process_;
};

}  // namespace pipetest

/*
 * Runs a program in one of two ways and collects what it answers: once as a CGI process over
 * anonymous pipes, or as a lasting FastCGI process over a named pipe. Both ways go through Start,
 * which passes on inheritable handles and a complete environment. Connect opens a client end of
 * the named pipe, and Exchange writes a whole request there before it parses records from a buffer
 * that outlives the call. EndedByProgram therefore looks at that buffer before the pipe. Failed
 * set-up or writing throws, while a pipe that ends during reading just leaves the answer
 * incomplete.
 */
#include "tests/fastcgi_pipe/iis_host.h"

#include <atomic>
#include <stdexcept>

#include "platform/unicode.h"
#include "platform/win32/native_path.h"
#include "platform/win32/windows_api.h"
#include "toolkit/fastcgi_records.h"

namespace pipetest {
namespace {

using platform::win32::FileHandle;
using platform::win32::KernelHandle;
namespace fastcgi = toolkit::fastcgi;

constexpr DWORD kPipeBufferSize = 64 * 1024;

std::wstring Wide(std::string_view utf8) {
  return platform::win32::ToNative(platform::Utf8ToUtf16(utf8));
}

// Reads the calling thread's last error, so call it before another API call can replace that
// value.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + " failed, error " + std::to_string(::GetLastError()));
}

SECURITY_ATTRIBUTES Inheritable() {
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof attributes;
  attributes.bInheritHandle = TRUE;
  return attributes;
}

FileHandle OpenNullDevice() {
  SECURITY_ATTRIBUTES inheritable = Inheritable();
  FileHandle device(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                  OPEN_EXISTING, 0, nullptr));
  if (!device.valid()) Fail("opening NUL");
  return device;
}

// An anonymous pipe whose `childEnd` (0 the read end, 1 the write end) alone is inherited.
std::pair<FileHandle, FileHandle> AnonymousPipe(int childEnd) {
  SECURITY_ATTRIBUTES inheritable = Inheritable();
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!::CreatePipe(&read, &write, &inheritable, 0)) Fail("CreatePipe");
  // CreatePipe made both ends inheritable, so the flag is taken off the end kept here. A child
  // that inherited the write end of its own input would hold that pipe open and never see it end.
  std::pair<FileHandle, FileHandle> ends{FileHandle(read), FileHandle(write)};
  ::SetHandleInformation(childEnd == 0 ? write : read, HANDLE_FLAG_INHERIT, 0);
  return ends;
}

// "NAME=value" entries, each ended by a zero, and a zero after the last.
std::wstring EnvironmentBlock(const Variables& variables) {
  std::wstring block;
  for (const auto& [name, value] : variables) {
    block += Wide(name) + L"=" + Wide(value);
    // Adding the literal L"\0" with += would append nothing, hence push_back. A=1 and B=2 become
    // A=1, zero, B=2, zero, zero.
    block.push_back(L'\0');
  }
  block.push_back(L'\0');
  return block;
}

// Starts the program with the given standard handles (inherited) and environment.
KernelHandle Start(const std::filesystem::path& program, const std::filesystem::path& folder,
                   const Variables& variables, HANDLE input, HANDLE output, HANDLE errors) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = errors;
  // The quotes keep a path with spaces together as one argument. CreateProcessW may write to the
  // command line, so it gets a buffer of its own.
  std::wstring commandLine = L"\"" + program.wstring() + L"\"";
  std::wstring environment = EnvironmentBlock(variables);
  PROCESS_INFORMATION started{};
  // TRUE passes on every inheritable handle of this process, not just the three streams. The block
  // replaces the parent's environment entirely, and the Unicode flag is needed because it holds
  // wide characters.
  if (!::CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(),
                        folder.wstring().c_str(), &startup, &started)) {
    Fail("starting " + program.string());
  }
  ::CloseHandle(started.hThread);
  return KernelHandle(started.hProcess);
}

void WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr)) {
      Fail("writing to the program");
    }
    // A write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(written);
  }
}

// Appends the stream's records: `bytes` in records of at most the largest content, then the
// empty record that ends the stream.
void AppendStream(std::string& out, fastcgi::RecordType type, std::uint16_t requestId,
                  std::string_view bytes) {
  // One byte more than the largest content gives three records: a full one, one of a single byte
  // and the empty one. Empty input gives the empty one alone.
  while (!bytes.empty()) {
    const std::string_view part = bytes.substr(0, fastcgi::kMaxContentLength);
    fastcgi::AppendRecord(out, type, requestId, part);
    bytes.remove_prefix(part.size());
  }
  fastcgi::AppendRecord(out, type, requestId, {});
}

std::string RequestRecords(std::uint16_t requestId, const Variables& params,
                           const std::string& body, bool keepConnection) {
  // The role takes two bytes, high byte first, then come the flags; the five reserved bytes are
  // zero-initialised.
  const char begin[8] = {0, static_cast<char>(fastcgi::Role::kResponder),
                         static_cast<char>(keepConnection ? fastcgi::kKeepConnection : 0)};
  std::string records;
  fastcgi::AppendRecord(records, fastcgi::RecordType::kBeginRequest, requestId,
                        std::string_view(begin, sizeof begin));
  std::string pairs;
  // The pairs are joined before they are cut into records, so a long pair may run across two
  // records.
  for (const auto& [name, value] : params) fastcgi::AppendPair(pairs, name, value);
  AppendStream(records, fastcgi::RecordType::kParams, requestId, pairs);
  AppendStream(records, fastcgi::RecordType::kStdin, requestId, body);
  return records;
}

std::wstring NewPipeName() {
  // The process id separates test processes running side by side, the counter the pipes within one
  // process.
  static std::atomic<unsigned> made{0};
  return L"\\\\.\\pipe\\site-cgi-fastcgi-test-" + std::to_wstring(::GetCurrentProcessId()) +
         L"-" + std::to_wstring(made++);
}

}  // namespace

std::filesystem::path ProgramPath(const std::string& name) {
  std::wstring own(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size()));
    // A result equal to the buffer size means the path was cut off, so 260 characters grow to 520
    // and the call is repeated.
    if (length < own.size()) {
      own.resize(length);
      break;
    }
    own.resize(own.size() * 2);
  }
  // From out/tests/t.exe the two steps up lead to out, giving out/bin/name.exe.
  return std::filesystem::path(own).parent_path().parent_path() / "bin" / (name + ".exe");
}

std::string RunAsCgi(const std::filesystem::path& program, const std::filesystem::path& folder,
                     const Variables& variables, const std::string& body) {
  auto [inputRead, inputWrite] = AnonymousPipe(0);
  auto [outputRead, outputWrite] = AnonymousPipe(1);
  FileHandle errors = OpenNullDevice();
  const KernelHandle process =
      Start(program, folder, variables, inputRead.get(), outputWrite.get(), errors.get());
  // The child has its own copies now. Were the write end of its output still open here, the read
  // loop below would never see the pipe end.
  inputRead.Reset();
  outputWrite.Reset();
  errors.Reset();
  // The bodies here are small: the program takes them whole before it writes.
  WriteAll(inputWrite.get(), body);
  // Closing the last write end is what tells the program that its input is over.
  inputWrite.Reset();
  std::string output;
  char buffer[4096];
  DWORD got = 0;
  // Reading comes before the wait: a program blocked on a full output pipe would never exit.
  while (::ReadFile(outputRead.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    output.append(buffer, got);
  }
  ::WaitForSingleObject(process.get(), INFINITE);
  return output;
}

Answer Connection::Exchange(std::uint16_t requestId, const Variables& params,
                            const std::string& body, bool keepConnection) {
  WriteAll(pipe_.get(), RequestRecords(requestId, params, body, keepConnection));
  Answer answer;
  // Offset of the first byte not yet handled; the handled part is erased on return.
  std::size_t at = 0;
  for (;;) {
    while (received_.size() - at >= fastcgi::kHeaderSize) {
      const fastcgi::RecordHeader header =
          fastcgi::ParseHeader(std::string_view(received_).substr(at));
      const std::size_t length =
          fastcgi::kHeaderSize + header.contentLength + header.paddingLength;
      // A record is handled only when whole: with an 8-byte header, 5 content and 3 padding bytes,
      // 16 must be there.
      if (received_.size() - at < length) break;
      const std::string_view content =
          std::string_view(received_).substr(at + fastcgi::kHeaderSize, header.contentLength);
      at += length;
      // Records of other requests are dropped, with the offset already moved past them.
      if (header.requestId != requestId) continue;
      const auto type = static_cast<fastcgi::RecordType>(header.type);
      if (type == fastcgi::RecordType::kStdout) answer.output.append(content);
      if (type == fastcgi::RecordType::kStderr) answer.stderrBytes.append(content);
      // Four bytes of application status precede the protocol status, so five bytes are the least
      // that can be read.
      if (type == fastcgi::RecordType::kEndRequest && content.size() >= 5) {
        answer.ended = true;
        answer.protocolStatus = static_cast<std::uint8_t>(content[4]);
        // Bytes after this record stay for the next call. The erase invalidates content, so the
        // status is copied first.
        received_.erase(0, at);
        return answer;
      }
    }
    char buffer[4096];
    DWORD got = 0;
    if (!::ReadFile(pipe_.get(), buffer, sizeof buffer, &got, nullptr) || got == 0) {
      // The pipe ended early: ended stays false, and an incomplete record remains in the buffer.
      received_.erase(0, at);
      return answer;
    }
    received_.append(buffer, got);
  }
}

bool Connection::EndedByProgram() {
  if (!received_.empty()) return false;
  char byte = 0;
  DWORD got = 0;
  // Blocks until a byte comes or the connection ends. A byte read here is lost to a later
  // Exchange.
  if (::ReadFile(pipe_.get(), &byte, 1, &got, nullptr)) return false;
  const DWORD error = ::GetLastError();
  return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
}

Responder::Responder(const std::filesystem::path& program, const std::filesystem::path& folder,
                     PipeKind kind)
    : pipeName_(NewPipeName()) {
  SECURITY_ATTRIBUTES inheritable = Inheritable();
  // Creation fails if the name already exists. Overlapped mode belongs to the handle itself, so
  // the program inherits the choice made here.
  const DWORD openMode = PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE |
                         (kind == PipeKind::kOverlapped ? FILE_FLAG_OVERLAPPED : 0);
  FileHandle serverEnd(::CreateNamedPipeW(pipeName_.c_str(), openMode,
                                          PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1,
                                          kPipeBufferSize, kPipeBufferSize, 0, &inheritable));
  if (!serverEnd.valid()) Fail("CreateNamedPipeW");
  FileHandle nothing = OpenNullDevice();
  Variables variables{{"_FCGI_X_PIPE_", platform::Utf16ToUtf8(platform::win32::FromNative(pipeName_))}};
  // Windows needs this of every process; Wine does not mind either way.
  wchar_t systemRoot[MAX_PATH] = {};
  // The call returns zero for an unset variable and the size needed when the buffer is too small;
  // neither is passed on.
  if (const DWORD length = ::GetEnvironmentVariableW(L"SystemRoot", systemRoot, MAX_PATH);
      length > 0 && length < MAX_PATH) {
    variables.emplace_back("SystemRoot", platform::Utf16ToUtf8(platform::win32::FromNative(systemRoot)));
  }
  process_ = Start(program, folder, variables, serverEnd.get(), nothing.get(), nothing.get());
  // The program holds the pipe's server end from here on, as it does under IIS.
}

Responder::~Responder() {
  // Termination is only requested by the first call, so the wait makes sure the process is gone.
  if (!process_.valid()) return;
  ::TerminateProcess(process_.get(), 0);
  ::WaitForSingleObject(process_.get(), INFINITE);
}

Connection Responder::Connect() {
  // With waits of up to 100 ms, 600 attempts last about a minute at most. Any error but a busy
  // pipe gives up at once, and the caller must check valid() on the result.
  for (int attempt = 0; attempt < 600; ++attempt) {
    FileHandle pipe(::CreateFileW(pipeName_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    if (pipe.valid()) return Connection(std::move(pipe));
    if (::GetLastError() != ERROR_PIPE_BUSY) break;
    // The program has not yet finished the last connection or taken up the next one.
    ::WaitNamedPipeW(pipeName_.c_str(), 100);
  }
  return Connection(FileHandle());
}

}  // namespace pipetest

// The listener of the FastCGI mode on Windows: the pipe's server end as standard input, named in
// _FCGI_X_PIPE_, as IIS hands it over; connections taken one after another on that handle,
// whichever way the pipe was made.
#include "platform/listener.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/win32/handle.h"
#include "platform/win32/windows_api.h"

namespace {

using platform::win32::FileHandle;

std::wstring NewPipeName() {
  static unsigned made = 0;
  return L"\\\\.\\pipe\\site-cgi-listener-test-" + std::to_wstring(::GetCurrentProcessId()) +
         L"-" + std::to_wstring(made++);
}

FileHandle MakePipe(const std::wstring& name, DWORD overlapped) {
  return FileHandle(::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | overlapped,
                                       PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 4096,
                                       4096, 0, nullptr));
}

// Connects as the web server does, waiting while the pipe has no place free.
FileHandle ConnectClient(const std::wstring& name) {
  for (int attempt = 0; attempt < 600; ++attempt) {
    FileHandle pipe(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    if (pipe.valid() || ::GetLastError() != ERROR_PIPE_BUSY) return pipe;
    ::WaitNamedPipeW(name.c_str(), 100);
  }
  return FileHandle();
}

void Send(HANDLE pipe, const std::string& bytes) {
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  ASSERT_EQ(written, bytes.size());
}

std::string Receive(HANDLE pipe) {
  char buffer[64];
  DWORD got = 0;
  if (!::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr)) return "(failed)";
  return std::string(buffer, got);
}

// Hands the process `input` as standard input and `pipeName` in _FCGI_X_PIPE_ (nothing when
// null) for the time of the object, as IIS starts a FastCGI program.
class HandedOver {
 public:
  HandedOver(HANDLE input, const wchar_t* pipeName) : saved_(::GetStdHandle(STD_INPUT_HANDLE)) {
    ::SetStdHandle(STD_INPUT_HANDLE, input);
    ::SetEnvironmentVariableW(L"_FCGI_X_PIPE_", pipeName);
  }
  ~HandedOver() {
    ::SetStdHandle(STD_INPUT_HANDLE, saved_);
    ::SetEnvironmentVariableW(L"_FCGI_X_PIPE_", nullptr);
  }

 private:
  HANDLE saved_;
};

TEST(Win32Listener, OnlyThePipeTheVariableNamesMakesAListener) {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  ASSERT_TRUE(::CreatePipe(&read, &write, nullptr, 0));
  const FileHandle readEnd(read), writeEnd(write);
  {
    // How a CGI host passes the request body: a pipe, and no variable.
    HandedOver cgi(read, nullptr);
    EXPECT_FALSE(platform::Listener::FromStandardInput());
  }
  {
    HandedOver empty(read, L"");
    EXPECT_FALSE(platform::Listener::FromStandardInput());
  }
  {
    HandedOver console(INVALID_HANDLE_VALUE, L"\\\\.\\pipe\\named");
    EXPECT_FALSE(platform::Listener::FromStandardInput());
  }
  const std::wstring name = NewPipeName();
  const FileHandle server = MakePipe(name, 0);
  HandedOver iis(server.get(), name.c_str());
  EXPECT_TRUE(platform::Listener::FromStandardInput());
}

class Win32ListenerPipes : public ::testing::TestWithParam<DWORD> {};

TEST_P(Win32ListenerPipes, ConnectionsComeOneAfterAnotherOnTheHandedOverPipe) {
  const std::wstring name = NewPipeName();
  const FileHandle server = MakePipe(name, GetParam());
  ASSERT_TRUE(server.valid());
  HandedOver iis(server.get(), name.c_str());
  std::optional<platform::Listener> listener = platform::Listener::FromStandardInput();
  ASSERT_TRUE(listener);

  // A client that came and went before the first connection was taken is passed over.
  ASSERT_TRUE(ConnectClient(name).valid());

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    FileHandle client;
    std::thread web([&] { client = ConnectClient(name); });
    std::optional<platform::StreamConnection> connection = listener->Accept();
    web.join();
    ASSERT_TRUE(connection);
    ASSERT_TRUE(client.valid());

    Send(client.get(), "request");
    char readBuffer[100];
    EXPECT_EQ(connection->Read(std::span(readBuffer, 3), std::chrono::seconds(20)), "req");
    EXPECT_EQ(connection->Read(readBuffer, std::chrono::seconds(20)), "uest");
    ASSERT_TRUE(connection->WriteAll("answer"));
    EXPECT_EQ(Receive(client.get()), "answer");

    // Nothing within the idle time: the read gives up, and the connection is still there.
    EXPECT_FALSE(connection->Read(readBuffer, std::chrono::milliseconds(20)));
    Send(client.get(), "more");
    EXPECT_EQ(connection->Read(readBuffer, std::chrono::seconds(20)), "more");

    if (round == 0) {
      // The web server closes its end: the stream ends at once and writes fail.
      client.Reset();
      EXPECT_FALSE(connection->Read(readBuffer, std::chrono::seconds(20)));
      EXPECT_FALSE(connection->WriteAll("late"));
    } else {
      // The program ends the connection: the web server gets everything sent before.
      // Ending waits until the web server has read what was sent, so it reads meanwhile.
      ASSERT_TRUE(connection->WriteAll("last"));
      std::string last, after;
      std::thread reader([&] {
        last = Receive(client.get());
        after = Receive(client.get());
      });
      connection.reset();
      reader.join();
      EXPECT_EQ(last, "last");
      EXPECT_EQ(after, "(failed)");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PipeKinds, Win32ListenerPipes,
                         ::testing::Values(DWORD{FILE_FLAG_OVERLAPPED}, DWORD{0}),
                         [](const ::testing::TestParamInfo<DWORD>& kind) {
                           return kind.param == 0 ? "Synchronous" : "Overlapped";
                         });

}  // namespace

// The listener of the FastCGI mode on POSIX: where it may listen, the socket file it makes, and
// the byte stream of an accepted connection.
#include "platform/listener.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace {

int ConnectTo(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  return fd;
}

TEST(Listener, UnixSocketIsForOwnerAndGroupAndReplacesOnlyAStaleSocket) {
  cgitest::ScratchFolder folder;
  const std::string path = (folder.path() / "fcgi.sock").string();
  {
    platform::Listener::Opened first = platform::Listener::Open(path, false);
    ASSERT_TRUE(first.listener) << first.error;
    struct stat made {};
    ASSERT_EQ(::lstat(path.c_str(), &made), 0);
    EXPECT_TRUE(S_ISSOCK(made.st_mode));
    EXPECT_EQ(made.st_mode & 0777, 0660u);
  }
  // The socket file of the run that ended is taken over by the next one.
  EXPECT_TRUE(platform::Listener::Open(path, false).listener);

  const std::string file = (folder.path() / "notes.txt").string();
  std::ofstream(file) << "keep me";
  const platform::Listener::Opened refused = platform::Listener::Open(file, false);
  EXPECT_FALSE(refused.listener);
  EXPECT_NE(refused.error.find("not a socket"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_regular_file(file));
}

TEST(Listener, OnlyLoopbackAddressesUnlessAnyIsAllowed) {
  EXPECT_TRUE(platform::Listener::Open("127.0.0.1:0", false).listener);
  for (const char* address : {"0.0.0.0:0", ":0", "[::]:0"}) {
    const platform::Listener::Opened opened = platform::Listener::Open(address, false);
    EXPECT_FALSE(opened.listener) << address;
    EXPECT_NE(opened.error.find("loopback"), std::string::npos) << address << ": " << opened.error;
  }
  EXPECT_TRUE(platform::Listener::Open("0.0.0.0:0", true).listener);
}

// A listener on a unix socket, a client connected to it and the connection accepted.
class AcceptedConnection : public testing::Test {
 protected:
  void SetUp() override {
    const std::string path = (folder_.path() / "fcgi.sock").string();
    opened_ = platform::Listener::Open(path, false);
    ASSERT_TRUE(opened_.listener);
    client = ConnectTo(path);
    connection = opened_.listener->Accept();
    ASSERT_TRUE(connection);
  }

  cgitest::ScratchFolder folder_;
  platform::Listener::Opened opened_;
  int client = -1;
  std::optional<platform::StreamConnection> connection;
};

TEST_F(AcceptedConnection, CarriesBytesBothWays) {
  ASSERT_EQ(::write(client, "request", 7), 7);
  char readBuffer[100];
  const std::optional<std::string_view> got = connection->Read(readBuffer, std::chrono::seconds(5));
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, "request");
  ASSERT_TRUE(connection->WriteAll("answer"));
  char buffer[16] = {};
  EXPECT_EQ(::read(client, buffer, sizeof buffer), 6);
  EXPECT_EQ(std::string(buffer, 6), "answer");

  // Nothing more within the idle time: the read gives up. The client's close ends the stream.
  EXPECT_FALSE(connection->Read(readBuffer, std::chrono::milliseconds(20)));
  ::close(client);
  EXPECT_FALSE(connection->Read(readBuffer, std::chrono::seconds(5)));
}

TEST_F(AcceptedConnection, GatheredPartsLeaveWholeAndInOrder) {
  // More parts than one call takes and more bytes than the socket holds at once; empty parts
  // are passed over.
  std::vector<std::string> texts;
  for (int i = 0; i < 100; ++i) texts.push_back(i % 10 == 0 ? "" : std::to_string(i) + ";");
  texts.push_back(std::string(3 * 1024 * 1024, 'x'));
  texts.push_back("end");
  const std::vector<std::string_view> parts(texts.begin(), texts.end());
  std::string expected;
  for (const std::string& text : texts) expected += text;

  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t got; (got = ::read(client, buffer, sizeof buffer)) > 0;) {
      received.append(buffer, static_cast<std::size_t>(got));
    }
  });
  EXPECT_TRUE(connection->WriteAll(parts));
  connection.reset();  // the end of the stream ends the reader
  reader.join();
  ::close(client);
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
}

TEST(Listener, StandardInputThatIsNoListeningSocketIsNoListener) {
  // Under the test runner standard input is a terminal, a pipe or /dev/null.
  EXPECT_FALSE(platform::Listener::FromStandardInput());
  EXPECT_FALSE(platform::Listener::FromServiceManager());
}

}  // namespace

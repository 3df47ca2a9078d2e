/*
 * Tests the FastCGI side from bytes to start-up. Begin, Record, Params and WholeRequest build what
 * a web server sends, and ReadReplies takes the answers apart again. A Connection is fed through
 * Receive and then asked for a finished request and for the replies it wants sent; RequestAnswered
 * has to be called before it accepts the next request. The RequestConsole tests replace the socket
 * with a function that notes each send, so they can check how output is grouped. The last test,
 * left out on Windows, checks which arguments and variables make the program listen.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include <filesystem>

#include "platform/unicode.h"
#include "tests/support/fake_process.h"
#include "tests/support/scratch_folder.h"
#include "toolkit/fastcgi_connection.h"
#include "toolkit/fastcgi_records.h"
#include "toolkit/fastcgi_request_console.h"
#include "toolkit/fastcgi_server.h"

namespace toolkit::fastcgi {
namespace {

// Builds the record that opens a request. Its body is always eight bytes: the role in two, high
// byte first, then the flags, then five that stay zero.
std::string Begin(std::uint16_t id, Role role = Role::kResponder, std::uint8_t flags = 0) {
  std::string body(8, '\0');
  body[0] = static_cast<char>(static_cast<std::uint16_t>(role) >> 8);
  body[1] = static_cast<char>(static_cast<std::uint16_t>(role) & 0xFF);
  body[2] = static_cast<char>(flags);
  std::string out;
  AppendRecord(out, RecordType::kBeginRequest, id, body);
  return out;
}

// With the default empty content this gives the record that ends a PARAMS or STDIN stream.
std::string Record(RecordType type, std::uint16_t id, std::string_view content = {}) {
  std::string out;
  AppendRecord(out, type, id, content);
  return out;
}

// Encodes the pairs as one stream, cuts it at the longest content a record can hold and adds the
// empty record that ends it. A cut may fall inside a name or value, so a reader has to join the
// pieces before parsing. Without pairs just the ending record is left.
std::string Params(std::uint16_t id, const std::vector<NameValue>& pairs) {
  std::string stream;
  for (const NameValue& pair : pairs) AppendPair(stream, pair.name, pair.value);
  std::string records;
  for (std::size_t p = 0; p < stream.size(); p += kMaxContentLength) {
    records += Record(RecordType::kParams, id, std::string_view(stream).substr(p, kMaxContentLength));
  }
  return records + Record(RecordType::kParams, id);
}

// A whole GET-style request: its variables, then an empty body.
std::string WholeRequest(std::uint16_t id, std::uint8_t flags = 0) {
  return Begin(id, Role::kResponder, flags) +
         Params(id, {{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "base=site1"}}) +
         Record(RecordType::kStdin, id);
}

struct Reply {
  RecordHeader header;
  std::string content;
};

// Splits the replies into records and drops their padding. The bytes have to consist of whole
// records, and the final check fails if a piece shorter than a header is left over.
std::vector<Reply> ReadReplies(std::string_view bytes) {
  std::vector<Reply> replies;
  while (bytes.size() >= kHeaderSize) {
    const RecordHeader header = ParseHeader(bytes);
    replies.push_back({header, std::string(bytes.substr(kHeaderSize, header.contentLength))});
    bytes.remove_prefix(kHeaderSize + header.contentLength + header.paddingLength);
  }
  EXPECT_TRUE(bytes.empty());
  return replies;
}

// The body of END_REQUEST holds the program's exit status in its first four bytes, so the protocol
// status is the byte at index 4. at() throws if the body is too short.
std::uint8_t ProtocolStatusOf(const Reply& endRequest) {
  return static_cast<std::uint8_t>(endRequest.content.at(4));
}

// A length up to 127 takes one byte; from 128 on it takes four, with the top bit of the first one
// set. The pairs lie on both sides of that border, for names as well as values, and one value
// holds a zero byte.
TEST(FastCgiRecords, PairsRoundTripAcrossBothLengthForms) {
  const std::vector<NameValue> pairs = {
      {"", ""}, {"A", std::string(127, 'x')}, {std::string(128, 'n'), "v"},
      {"LONG", std::string(70000, 'y')}, {"ZERO", std::string("a\0b", 3)}};
  std::string stream;
  for (const NameValue& pair : pairs) AppendPair(stream, pair.name, pair.value);
  // The empty pair takes bytes 0 and 1. Byte 2 is the length of the name A and byte 3 that of its
  // value.
  EXPECT_EQ(static_cast<unsigned char>(stream[3]), 127u);  // a one-byte length
  // The limit lies above the longest value, 70000 bytes, so that no pair is refused for its size.
  const auto parsed = ParsePairs(stream, 100000);
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->size(), pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    EXPECT_EQ((*parsed)[i].name, pairs[i].name);
    EXPECT_EQ((*parsed)[i].value, pairs[i].value);
  }
}

TEST(FastCgiRecords, MalformedPairsAreRefused) {
  struct Case {
    const char* what;
    std::string stream;
  };
  // The sizes are given because the texts hold zero bytes. In the first row the name claims five
  // bytes and three follow; its literal is split so that abc is not read as part of the hex
  // escape. In the last row the length is 0x10001, or 65537, and all those bytes are present, so
  // the limit of 65536 alone is the reason to refuse it.
  const std::vector<Case> cases = {
      {"name length runs past the end", std::string("\x05\x00" "abc", 5)},
      {"four-byte length cut short", std::string("\x80\x00", 2)},
      {"value length missing", std::string("\x01", 1)},
      {"length over the limit", std::string("\x80\x01\x00\x01\x00", 5) + std::string(65537, 'a')},
  };
  for (const Case& c : cases) EXPECT_FALSE(ParsePairs(c.stream, 65536)) << c.what;
}

// 65545 bytes are cut into 65535 and 10.
TEST(FastCgiRecords, StdoutIsSplitIntoRecordsOfAtMost65535Bytes) {
  std::string out;
  AppendStdout(out, 7, std::string(65535 + 10, 'z'));
  const std::vector<Reply> replies = ReadReplies(out);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].header.contentLength, 65535);
  EXPECT_EQ(replies[1].header.contentLength, 10);
  EXPECT_EQ(replies[1].header.requestId, 7);
  // Two headers of 8 bytes and 65545 of content make 65561, one more than a multiple of eight, so
  // this holds through the padding alone.
  EXPECT_EQ(out.size() % 8, 0u);
  std::string none;
  AppendStdout(none, 7, "");
  EXPECT_TRUE(none.empty());  // an empty STDOUT record would end the stream
}

// Fed byte by byte, the connection has to keep a half-read header or content from one call to the
// next. The extra STDIN record arrives when the request is already complete and must cause neither
// a reply nor a second request.
TEST(FastCgiConnection, WholeRequestFedAtOnceOrByteByByte) {
  const std::string bytes = WholeRequest(1, kKeepConnection) + Record(RecordType::kStdin, 1);
  for (const bool byteByByte : {false, true}) {
    Connection connection;
    if (byteByByte) {
      // The view points at the loop's own copy of one byte, which is gone on the next turn, so the
      // connection cannot rely on it after the call.
      for (const char c : bytes) connection.Receive(std::string_view(&c, 1));
    } else {
      connection.Receive(bytes);
    }
    const std::optional<Request> request = connection.TakeRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->id, 1);
    EXPECT_TRUE(request->keepConnection);
    ASSERT_EQ(request->params.size(), 2u);
    EXPECT_EQ(request->params[1].name, "QUERY_STRING");
    EXPECT_EQ(request->params[1].value, "base=site1");
    EXPECT_TRUE(request->body.empty());
    EXPECT_FALSE(connection.TakeRequest());  // once only
    EXPECT_TRUE(connection.TakeReplies().empty());
    EXPECT_FALSE(connection.closing());
  }
}

// The two pieces bring 16 bytes and the limit is 10, so 11 are kept. The one byte more tells a
// body that is too long from one that just fits.
TEST(FastCgiConnection, BodyIsKeptToTheLimitAndOneByteMore) {
  Limits limits;
  limits.maxBodyBytes = 10;
  Connection connection(limits);
  connection.Receive(Begin(3) + Params(3, {{"REQUEST_METHOD", "POST"}}) +
                     Record(RecordType::kStdin, 3, "0123456") +
                     Record(RecordType::kStdin, 3, "789abcdef") + Record(RecordType::kStdin, 3));
  const std::optional<Request> request = connection.TakeRequest();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->body, "0123456789a");
}

TEST(FastCgiConnection, RequestsOneAfterAnotherOnAKeptConnection) {
  Connection connection;
  connection.Receive(WholeRequest(1, kKeepConnection));
  ASSERT_TRUE(connection.TakeRequest());
  // A second request before the first is answered is refused, not mixed in.
  connection.Receive(WholeRequest(2, kKeepConnection));
  // The refused request gets one END_REQUEST in all; its PARAMS and STDIN records, which arrive
  // after the refusal, are passed over without an answer.
  std::vector<Reply> replies = ReadReplies(connection.TakeReplies());
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].header.type, static_cast<std::uint8_t>(RecordType::kEndRequest));
  EXPECT_EQ(replies[0].header.requestId, 2);
  EXPECT_EQ(ProtocolStatusOf(replies[0]),
            static_cast<std::uint8_t>(ProtocolStatus::kCantMultiplexConnection));
  EXPECT_FALSE(connection.TakeRequest());

  // This frees the connection for the next request, which may use an id again. The two variables
  // checked below show that nothing of the first request was left in it.
  connection.RequestAnswered();
  connection.Receive(WholeRequest(1, kKeepConnection));
  const std::optional<Request> next = connection.TakeRequest();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->params.size(), 2u);
}

// Each row gives the bytes sent, the type and id of the first reply, and whether the connection is
// closing afterwards. A refused role and the management records, which carry id 0, leave it open;
// a request ended halfway closes it. None of the rows may yield a request.
TEST(FastCgiConnection, RefusalsAndManagementAnswers) {
  struct Case {
    const char* what;
    std::string bytes;
    RecordType replyType;
    std::uint16_t replyId;
    bool closing;
  };
  // Two values are asked for and one is known; the answer has to leave the unknown name out.
  std::string getValues;
  AppendPair(getValues, "FCGI_MPXS_CONNS", "");
  AppendPair(getValues, "FCGI_SOMETHING_ELSE", "");
  Limits limits;
  const std::vector<Case> cases = {
      {"authorizer role", Begin(4, Role::kAuthorizer), RecordType::kEndRequest, 4, false},
      {"management query", Record(RecordType::kGetValues, 0, getValues),
       RecordType::kGetValuesResult, 0, false},
      {"unknown management type", Record(static_cast<RecordType>(42), 0, "x"),
       RecordType::kUnknownType, 0, false},
      {"abort while reading", Begin(5) + Record(RecordType::kAbortRequest, 5),
       RecordType::kStdout, 5, true},
      {"value over 64 KiB", Begin(6) + Params(6, {{"HTTP_X", std::string(65537, 'v')}}),
       RecordType::kStdout, 6, true},
      {"variables over the whole limit",
       Begin(7) + [] {
         std::string many;
         // Twenty values of 60000 bytes make 1.2 million. Each one stays below the limit for a
         // single value and fits into a record of its own, so it is the sum that ends the request.
         for (int i = 0; i < 20; ++i) {
           std::string stream;
           AppendPair(stream, "HTTP_X" + std::to_string(i), std::string(60000, 'v'));
           many += Record(RecordType::kParams, 7, stream);
         }
         return many;
       }(),
       RecordType::kStdout, 7, true},
  };
  for (const Case& c : cases) {
    Connection connection(limits);
    connection.Receive(c.bytes);
    const std::vector<Reply> replies = ReadReplies(connection.TakeReplies());
    ASSERT_FALSE(replies.empty()) << c.what;
    EXPECT_EQ(replies[0].header.type, static_cast<std::uint8_t>(c.replyType)) << c.what;
    EXPECT_EQ(replies[0].header.requestId, c.replyId) << c.what;
    EXPECT_EQ(connection.closing(), c.closing) << c.what;
    EXPECT_FALSE(connection.TakeRequest()) << c.what;
    // The value 0 tells the web server that requests are not mixed on one connection, which agrees
    // with the refusal of a second request.
    if (c.replyType == RecordType::kGetValuesResult) {
      const auto pairs = ParsePairs(replies[0].content, 100);
      ASSERT_TRUE(pairs);
      ASSERT_EQ(pairs->size(), 1u);
      EXPECT_EQ((*pairs)[0].name, "FCGI_MPXS_CONNS");
      EXPECT_EQ((*pairs)[0].value, "0");
    }
    if (c.replyType == RecordType::kStdout) {  // an ended request: end of stream, END_REQUEST
      ASSERT_EQ(replies.size(), 2u) << c.what;
      EXPECT_EQ(replies[0].header.contentLength, 0) << c.what;
      EXPECT_EQ(replies[1].header.type, static_cast<std::uint8_t>(RecordType::kEndRequest));
    }
  }
}

// The first byte of a record is the protocol version, and 2 is not a known one. The other input is
// a BEGIN_REQUEST whose body is shorter than the eight bytes it needs. After either, the position
// of the next record cannot be relied on.
TEST(FastCgiConnection, UnreadableRecordsCloseTheConnection) {
  std::string wrongVersion = WholeRequest(1);
  wrongVersion[0] = 2;
  std::string shortBegin;
  AppendRecord(shortBegin, RecordType::kBeginRequest, 1, "\x00\x01");
  for (const std::string& bytes : {wrongVersion, shortBegin}) {
    Connection connection;
    connection.Receive(bytes);
    EXPECT_TRUE(connection.closing());
    EXPECT_FALSE(connection.TakeRequest());
    connection.Receive(WholeRequest(2));  // nothing more is read
    EXPECT_FALSE(connection.TakeRequest());
  }
}

// Records with id 9 belong to no open request, and a DATA record is of no use to a responder.
// Neither may end up in the variables or the body, nor end a stream of request 1.
TEST(FastCgiConnection, RecordsOfOtherRequestsArePassedOver) {
  Connection connection;
  connection.Receive(Begin(1) + Record(RecordType::kParams, 9, "junk") +
                     Params(1, {{"A", "1"}}) + Record(RecordType::kStdin, 9, "junk") +
                     Record(RecordType::kData, 1, "data") + Record(RecordType::kStdin, 1, "b") +
                     Record(RecordType::kStdin, 1));
  const std::optional<Request> request = connection.TakeRequest();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->body, "b");
  ASSERT_EQ(request->params.size(), 1u);
}

// Each write leaves at once in one send; the answer's last bytes leave with the end of the
// request in one send, or, should something be written after them, before it.
TEST(FastCgiRequestConsole, TheLastBytesLeaveWithTheEnd) {
  std::vector<std::string> sends;
  // Stands in for the socket. The parts of one call are joined into one entry, so the number of
  // entries is the number of sends; true means that the server is still there.
  const auto record = [&sends](std::span<const std::string_view> parts) {
    std::string sent;
    for (const std::string_view part : parts) sent += part;
    sends.push_back(sent);
    return true;
  };
  const auto stdoutOf = [](std::string_view bytes) {
    std::string out;
    AppendStdout(out, 3, bytes);
    return out;
  };
  std::string end;
  AppendEndOfRequest(end, 3, 0, ProtocolStatus::kRequestComplete);

  RequestConsole console(record, 3, "body");
  EXPECT_EQ(console.ReadInput(10), "body");
  console.WriteOutput("head");
  console.WriteLastOutput("tail");
  // The tail is held back here, so that it can leave together with the end of the request.
  EXPECT_EQ(sends, std::vector<std::string>{stdoutOf("head")});
  console.End();
  EXPECT_EQ(sends, (std::vector<std::string>{stdoutOf("head"), stdoutOf("tail") + end}));

  sends.clear();
  RequestConsole later(record, 3, "");
  // These bytes are held as the last ones, but more follows. They then leave in a send of their
  // own before the second text, which keeps the order, and the end goes out alone.
  later.WriteLastOutput("first");
  later.WriteOutput("second");
  later.End();
  EXPECT_EQ(sends, (std::vector<std::string>{stdoutOf("first"), stdoutOf("second"), end}));

  // Once the server has gone, nothing more is sent.
  sends.clear();
  // The first send reports failure. The later writes and End must not call this function again, so
  // one entry is all there is.
  RequestConsole gone([&sends](std::span<const std::string_view>) {
    sends.emplace_back();
    return false;
  }, 3, "");
  gone.WriteOutput("lost");
  gone.WriteLastOutput("lost too");
  gone.End();
  EXPECT_EQ(sends.size(), 1u);
  EXPECT_FALSE(gone.connected());
}

}  // namespace
}  // namespace toolkit::fastcgi

#ifndef _WIN32
namespace toolkit::fastcgi {
namespace {

// A web server that runs a program as CGI may turn a query string into arguments
// ("pageserve?--fastcgi+/tmp/x"), so under a CGI request no argument opens a listener.
TEST(FastCgiStart, ArgumentsSwitchTheModeOnlyOutsideACgiRequest) {
  cgitest::ScratchFolder folder;
  const std::string socket = (folder.path() / "responder.sock").string();
  const std::vector<std::u16string> arguments = {u"--fastcgi", platform::Utf8ToUtf16(socket)};
  // Either variable on its own marks a CGI request. The same arguments open the listener further
  // down, so the environment makes the difference.
  for (const char* variable : {"REQUEST_METHOD", "GATEWAY_INTERFACE"}) {
    cgitest::FakeProcess process({{variable, "GET"}});
    EXPECT_EQ(ChooseStartMode(arguments).kind, StartMode::Kind::kCgi) << variable;
    // No socket file shows that the listener was not even opened for a moment and left behind.
    EXPECT_FALSE(std::filesystem::exists(socket)) << variable;
  }
  {
    cgitest::FakeProcess process;
    EXPECT_EQ(ChooseStartMode({}).kind, StartMode::Kind::kCgi);
    // A missing address is refused with a message rather than treated as CGI.
    const StartMode refused = ChooseStartMode({u"--fastcgi"});
    EXPECT_EQ(refused.kind, StartMode::Kind::kRefused);
    EXPECT_NE(refused.error.find("needs an address"), std::string::npos);
    EXPECT_EQ(ChooseStartMode({u"--fastcgi", u"0.0.0.0:0"}).kind, StartMode::Kind::kRefused);
    // Comes after the refusals, and the result is kept in a variable so that the listener is still
    // held when the socket file is looked for.
    const StartMode started = ChooseStartMode(arguments);
    EXPECT_EQ(started.kind, StartMode::Kind::kFastCgi);
    EXPECT_TRUE(started.listener);
    EXPECT_TRUE(std::filesystem::exists(socket));
  }
}

}  // namespace
}  // namespace toolkit::fastcgi
#endif

// The response reader over scripted socket pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/log_capture.h"
#include "fake_socket.h"

namespace
{
using namespace std::chrono_literals;
using hoxa::net_utils::http::http_response_info;

// What one reading produced. Status and body are copies and stay at 0 and empty after a failure,
// while info points to the client's own record and may be used only as long as that client lives.
struct outcome
{
  bool ok = false;
  int status = 0;
  std::string body;
  bool dropped = false;
  const http_response_info *info = nullptr;
};

// Sends one GET through the scripted client and reads the prepared answer. dropped tells whether
// the client called disconnect on the fake socket at least once during that.
outcome read_with(test::scripted_client &client)
{
  outcome out;
  out.ok = client.invoke_get("/x", 1000ms, {}, &out.info);
  if (out.ok && out.info)
  {
    out.status = out.info->m_status_code;
    out.body = out.info->m_body;
  }
  out.dropped = client.socket().disconnects > 0;
  return out;
}

// Feeds the response in pieces of the given size; SIZE_MAX delivers it in one read. The client
// ends with this function, so callers may use the copied fields of the outcome but not info. Tests
// that look into the header record keep their own client and call read_with.
outcome read(const std::string &response, std::size_t piece = SIZE_MAX)
{
  test::scripted_client client;
  client.socket().add_pieces(response, piece);
  return read_with(client);
}

// Ends with the blank line, so tests append the first chunk-size line directly.
const std::string chunked_head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

// Answers the reader must take as complete while keeping the connection. They include an answer
// without a body by its status (204, 304, 1xx), chunk sizes in either case, and gzip data passed
// through. In the mixed-case row 1A is 26 letters and a is 10 digits, 36 bytes together.
TEST(ResponseReader, CompleteBodies)
{
  struct row
  {
    const char *name;
    std::string response;
    int status;
    std::string body;
  };
  const std::vector<row> rows = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 200, "hello"},
      {"length zero", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 200, ""},
      {"chunked", chunked_head + "5\r\nhello\r\n0\r\n\r\n", 200, "hello"},
      {"chunked mixed-case sizes", chunked_head + "1A\r\nabcdefghijklmnopqrstuvwxyz\r\na\r\n0123456789\r\n0\r\n\r\n",
       200, "abcdefghijklmnopqrstuvwxyz0123456789"},
      {"chunked any case and blanks",
       "HTTP/1.1 200 OK\r\ntransfer-encoding:  cHuNkEd \r\n\r\n3\r\nabc\r\n0\r\n\r\n", 200, "abc"},
      {"chunk size with blanks", chunked_head + "3 \r\nabc\r\n0\r\n\r\n", 200, "abc"},
      {"204", "HTTP/1.1 204 No Content\r\n\r\n", 204, ""},
      {"304", "HTTP/1.1 304 Not Modified\r\nETag: \"x\"\r\n\r\n", 304, ""},
      {"1xx", "HTTP/1.1 101 Switching\r\n\r\n", 101, ""},
      {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nnot", 404, "not"},
      {"lone LF after the status line", "HTTP/1.0 200 OK\nContent-Length: 2\r\n\r\nok", 200, "ok"},
      {"gzip stays undecoded", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 3\r\n\r\n\x1f\x8b\x08", 200,
       "\x1f\x8b\x08"},
  };
  // Pieces of 7 and of 1 byte cut through the status line, header names, line ends and chunk
  // sizes, so the reader has to resume in the middle of a token with the same result.
  for (const auto &r : rows)
    for (std::size_t piece : {SIZE_MAX, std::size_t(7), std::size_t(1)})
    {
      const outcome got = read(r.response, piece);
      EXPECT_TRUE(got.ok) << r.name << " " << piece;
      EXPECT_EQ(got.status, r.status) << r.name << " " << piece;
      EXPECT_EQ(got.body, r.body) << r.name << " " << piece;
      EXPECT_FALSE(got.dropped) << r.name << " " << piece;
    }
}

TEST(ResponseReader, BodyInTheHeadersReadNeedsNoOtherRead)
{
  test::scripted_client client;
  // The first read brings the head and "hel", the second "lo". Exactly two reads are allowed: the
  // three body bytes must come from the buffer of the header read, and no read may follow once
  // five bytes are there.
  client.socket().script = {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhel", "lo"};
  EXPECT_EQ(read_with(client).body, "hello");
  EXPECT_EQ(client.socket().reads, 2);

  test::scripted_client no_body;
  // The blank line comes with the second read, and with status 204 that ends the answer. A third
  // read would wait for a body that never comes.
  no_body.socket().script = {"HTTP/1.1 204 No Content\r\n", "\r\n"};
  EXPECT_TRUE(read_with(no_body).ok);
  EXPECT_EQ(no_body.socket().reads, 2);
}

TEST(ResponseReader, ConnectionCloseBodyRunsUntilThePeerCloses)
{
  test::scripted_client client;
  // The empty piece at the end stands for the peer's close. With neither a length nor chunks, that
  // close is the regular end of the body and not an error.
  client.socket().script = {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nfirst ", "second", ""};
  const outcome got = read_with(client);
  EXPECT_TRUE(got.ok);
  EXPECT_EQ(got.body, "first second");
  EXPECT_TRUE(got.dropped);
}

TEST(ResponseReader, ConnectionCloseInAnyCaseDisconnects)
{
  for (const char *value : {"close", "Close", "CLOSE"})
  {
    // The length already ends the body here, so the drop comes from the Connection header alone;
    // its name and value are matched in any case.
    const outcome got = read(std::string("HTTP/1.1 200 OK\r\nconnection: ") + value + "\r\nContent-Length: 1\r\n\r\nx");
    EXPECT_TRUE(got.ok) << value;
    EXPECT_TRUE(got.dropped) << value;
  }
  // The control case: the same answer with keep-alive must leave the connection in place.
  EXPECT_FALSE(read("HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: 1\r\n\r\nx").dropped);
}

// Header names match in any case, a repeated known field keeps its last value (a, then b), and
// blanks around a value are cut off. Fields without a member of their own go to m_other_fields
// with the name as it was sent, so that list holds one entry here.
TEST(ResponseReader, HeaderRecord)
{
  test::scripted_client client;
  client.socket().script = {"HTTP/1.1 200 OK\r\nContent-Type: a\r\nX-Custom-Name:  v1 \r\ncontent-type: b\r\n"
                            "Content-Length: 0\r\n\r\n"};
  const outcome got = read_with(client);
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(got.info->m_header_info.m_content_type, "b");
  EXPECT_EQ(got.info->m_header_info.m_content_length, "0");
  ASSERT_EQ(got.info->m_header_info.m_other_fields.size(), 1u);
  EXPECT_EQ(got.info->m_header_info.m_other_fields[0].first, "X-Custom-Name");
  EXPECT_EQ(got.info->m_header_info.m_other_fields[0].second, "v1");
  EXPECT_EQ(got.info->m_http_ver_major, 1);
  EXPECT_EQ(got.info->m_http_ver_minor, 1);
}

TEST(ResponseReader, Refusals)
{
  struct row
  {
    const char *name;
    std::string response;
    std::string log;
  };
  // The expected texts repeat what the reader logs, spelling included, so a change of the wording
  // there has to be made here too.
  const std::string length_line = "http_stream_filter::analize_cached_reply_header_and_invoke_state(): Failed to "
                                  "get_len_from_content_lenght();, m_query_info.m_content_length=";
  const std::string bad_head = "http_stream_filter::handle_chunked(*) Failed to get length from chunked head:";
  // Each row breaks one rule and expects its own message, which shows that the answer was refused
  // for that reason and not by accident. 18446744073709551616 is 2 to the 64th, one more than an
  // unsigned 64-bit length can hold. Several messages quote the unparsed rest of the buffer, so
  // the expected text contains the remaining bytes of the response.
  const std::vector<row> rows = {
      {"length 12a", "HTTP/1.1 200 OK\r\nContent-Length: 12a\r\n\r\nhello", length_line + "12a"},
      {"length -1", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nhello", length_line + "-1"},
      {"length too big", "HTTP/1.1 200 OK\r\nContent-Length: 18446744073709551616\r\n\r\nx",
       length_line + "18446744073709551616"},
      {"gzip, chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n",
       "Wrong Transfer-Encoding:gzip, chunked"},
      {"chunk extension", chunked_head + "5;name=v\r\nhello\r\n0\r\n\r\n", bad_head + "5;name=v\r\nhello\r\n0\r\n\r\n"},
      {"trailer", chunked_head + "5\r\nhello\r\n0\r\nX-Sum: 1\r\n\r\n", "http_stream_filter: Wrong last chunk terminator"},
      {"multipart", "HTTP/1.1 206 Partial\r\nContent-Type: multipart/byteranges; boundary=3d6b\r\n\r\n--3d6b--",
       "Unsupported MULTIPART BODY."},
      {"no transfer rule", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nx",
       "Undefined transfer type, consider http_body_transfer_connection_close method. header: "
       "Content-Type: text/plain\r\n\r\n"},
      {"status 99", "HTTP/1.1 99 Low\r\nContent-Length: 0\r\n\r\n",
       "Invalid first response line: HTTP/1.1 99 Low\r\nContent-Length: 0\r\n\r\n"},
      {"status 1000", "HTTP/1.1 1000 High\r\nContent-Length: 0\r\n\r\n",
       "Invalid first response line: HTTP/1.1 1000 High\r\nContent-Length: 0\r\n\r\n"},
      {"no minor version", "HTTP/2 200 OK\r\nContent-Length: 0\r\n\r\n",
       "Invalid first response line: HTTP/2 200 OK\r\nContent-Length: 0\r\n\r\n"},
      {"minor version without blank", "HTTP/1.1\r\n\r\n",
       "Invalid first response line: HTTP/1.1\r\n\r\n, ptr: 1\r\n\r\n"},
      {"lower-case protocol", "http/1.1 200 OK\r\nContent-Length: 0\r\n\r\n",
       "Invalid first response line: http/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"},
      {"continued header line", "HTTP/1.1 200 OK\r\nX-Long: one\r\n two\r\nContent-Length: 0\r\n\r\n",
       "http_stream_filter::parse_cached_header() invalid header in: X-Long: one\r\n two\r\nContent-Length: 0\r\n\r\n"},
  };
  for (const auto &r : rows)
  {
    // A new capture for each row keeps the counts at one. The level is TRACE because the second
    // check looks for a trace line.
    test::log_capture log("net.http:TRACE");
    const outcome got = read(r.response);
    EXPECT_FALSE(got.ok) << r.name;
    EXPECT_TRUE(got.dropped) << r.name;
    EXPECT_EQ(log.count(el::Level::Error, "net.http", r.log), 1u) << r.name;
    // All refusals have to end in the same state, whatever part of the answer they were found in.
    EXPECT_EQ(log.count(el::Level::Trace, "net.http", "Returning false because of wrong state machine. state: 5"), 1u)
        << r.name;
  }
}

TEST(ResponseReader, GzipIsLoggedAndKept)
{
  test::log_capture log("net.http:ERROR");
  // The encoding is reported as an error in the log, yet the reading succeeds and the two bytes
  // arrive as sent. Callers that can meet gzip have to check the header themselves.
  const outcome got = read("HTTP/1.1 200 OK\r\nContent-Encoding: x-gzip\r\nContent-Length: 2\r\n\r\nzz");
  EXPECT_TRUE(got.ok);
  EXPECT_EQ(got.body, "zz");
  EXPECT_EQ(log.count(el::Level::Error, "net.http", "GZIP encoding not supported"), 1u);
}

TEST(ResponseReader, FailuresOfTheConnection)
{
  {
    test::log_capture log("net.http:ERROR");
    test::scripted_client client;
    // The script runs out after "he", which the fake socket reports as a failed read. That differs
    // from an empty piece, which stands for an orderly close.
    client.socket().script = {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhe"};
    EXPECT_FALSE(read_with(client).ok);
    EXPECT_EQ(log.count(el::Level::Error, "net.http", "Unexpected recv fail"), 1u);
  }
  // The peer closes inside a header name, inside a body of known length and inside a chunk. In
  // none of these does a close mark the end of the answer, so it must count as a failure, unlike
  // in the Connection: close mode.
  for (const std::string &start : {std::string("HTTP/1.1 200 OK\r\nContent-"),
                                   std::string("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhe"), chunked_head + "5\r\nhe"})
  {
    test::scripted_client client;
    client.socket().script = {start, ""};
    const outcome got = read_with(client);
    EXPECT_FALSE(got.ok) << start;
    EXPECT_TRUE(got.dropped) << start;
  }
}

TEST(ResponseReader, OverlongBodyIsCutAndTheConnectionDropped)
{
  test::log_capture log("net.http:ERROR");
  // In pieces of 3 the head of 38 bytes ends inside the 13th piece, which also brings "h". The
  // next is "ell", and the 15th is "oHT": one byte is still missing but three arrive, so the cut
  // happens in the middle of a piece. In one read the surplus is already in the buffer with the
  // head.
  for (std::size_t piece : {SIZE_MAX, std::size_t(3)})
  {
    test::scripted_client client;
    client.socket().add_pieces("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloHTTP/1.1 200 OK\r\n", piece);
    const outcome got = read_with(client);
    EXPECT_TRUE(got.ok) << piece;
    EXPECT_EQ(got.body, "hello") << piece;
    EXPECT_TRUE(got.dropped) << piece;
  }
  // Two passes share this capture, so the message must appear once for each of them.
  EXPECT_EQ(log.count(el::Level::Error, "net.http", "m_len_in_remain >= recv_buff.size()"), 2u);
}

TEST(ResponseReader, BytesAfterTheResponseDropTheConnection)
{
  // The chunked answer is complete before the extra bytes. They belong to no request, and a kept
  // connection would take them as the start of the next answer.
  EXPECT_TRUE(read(chunked_head + "1\r\na\r\n0\r\n\r\nHTTP/1.1").dropped);
  // The 100 ends the reading, so the 200 behind it counts as surplus and costs the connection. A
  // bare 1xx head with nothing after it keeps the connection, as the 101 row of CompleteBodies
  // shows.
  const outcome informational = read("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  EXPECT_TRUE(informational.ok);
  EXPECT_EQ(informational.status, 100);
  EXPECT_TRUE(informational.dropped);
}

// A client that refuses the header gets a success with the status set and no body. The "he" that
// came with the head is not delivered, "llo" is not read, and the connection is dropped because
// the rest of the body is still to come.
TEST(ResponseReader, RefusedHeaderEndsTheReadingAsCompleteAndDrops)
{
  test::log_capture log("net.http:DEBUG");
  test::scripted_client client;
  client.accept_header = false;
  client.socket().script = {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhe", "llo"};
  const outcome got = read_with(client);
  EXPECT_TRUE(got.ok);
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, "");
  EXPECT_TRUE(got.dropped);
  EXPECT_EQ(client.socket().reads, 1);
  EXPECT_EQ(log.count(el::Level::Debug, "net.http", "Connection cancelled by on_header"), 1u);
}

// Pieces are numbered from 0, so refuse_piece = 1 accepts "ab" and refuses "cd". The same refusal
// has three different results depending on how the body ends, and code that refuses a piece has to
// expect each of them.
TEST(ResponseReader, RefusedBodyPieceByTransferMode)
{
  // Announced length: complete with the body so far.
  {
    test::scripted_client client;
    client.refuse_piece = 1;
    client.socket().script = {"HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nab", "cd", "ef"};
    const outcome got = read_with(client);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.body, "ab");
    EXPECT_TRUE(got.dropped);
  }
  // Chunked: the reading fails.
  {
    test::scripted_client client;
    client.refuse_piece = 1;
    client.socket().script = {chunked_head + "2\r\nab\r\n", "2\r\ncd\r\n0\r\n\r\n"};
    const outcome got = read_with(client);
    // Unlike with an announced length, where the same refusal returns true, the caller gets false
    // here and loses the "ab" already accepted.
    EXPECT_FALSE(got.ok);
    EXPECT_TRUE(got.dropped);
  }
  // Until the server closes: the refusal is ignored and later pieces still come.
  {
    test::scripted_client client;
    client.refuse_piece = 1;
    client.socket().script = {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nab", "cd", "ef", ""};
    const outcome got = read_with(client);
    EXPECT_TRUE(got.ok);
    // Only the refused piece is missing. The four reads are the three pieces and the close, so the
    // refusal did not shorten the reading.
    EXPECT_EQ(got.body, "abef");
    EXPECT_EQ(client.socket().reads, 4);
  }
}
}  // namespace

/*
 * Tests is_ssl, which tells from nine leading bytes whether a TLS client hello is starting. The
 * input is a hello printed as hex by a Python script, short headers built by record() with single
 * fields altered, and the plain HTTP bytes that a real curl sends.
 */
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <future>
#include <string>
#include <vector>

#include "hoxa/net/net_ssl.h"
#include "tls_helpers.h"

using hoxa::net_utils::is_ssl;

namespace
{
std::vector<unsigned char> python_client_hello()
{
  const auto r = tcptest::run(std::string(VORN_REF_PYTHON) + " " + VORN_TLS_REF);
  if (r.status != 0)
    throw std::runtime_error("client_hello.py failed");
  std::vector<unsigned char> out;
  // Takes two hex digits per byte up to the line end. The i + 1 bound keeps an odd last digit from
  // being read as a pair.
  for (std::size_t i = 0; i + 1 < r.out.size() && r.out[i] != '\n'; i += 2)
    out.push_back(static_cast<unsigned char>(std::stoul(r.out.substr(i, 2), nullptr, 16)));
  return out;
}

// Lays out a record header followed by a handshake header. A record length of 516 becomes the
// bytes 2 and 4.
std::vector<unsigned char> record(unsigned minor, unsigned record_len, unsigned hs_high, unsigned hs_len)
{
  return {22, 3, static_cast<unsigned char>(minor), static_cast<unsigned char>(record_len >> 8),
          static_cast<unsigned char>(record_len), 1, static_cast<unsigned char>(hs_high),
          static_cast<unsigned char>(hs_len >> 8), static_cast<unsigned char>(hs_len)};
}
}  // namespace

TEST(is_ssl, python_client_hello)
{
  const auto hello = python_client_hello();
  ASSERT_GE(hello.size(), 9u);
  EXPECT_TRUE(is_ssl(hello.data(), 9));
  EXPECT_TRUE(is_ssl(hello.data(), hello.size()));
  EXPECT_FALSE(is_ssl(hello.data(), 8));
  EXPECT_FALSE(is_ssl(hello.data(), 0));
}

TEST(is_ssl, record_fields)
{
  for (unsigned minor : {0u, 1u, 3u, 4u})
    EXPECT_TRUE(is_ssl(record(minor, 512 + 4, 0, 512).data(), 9)) << minor;
  // The record must be exactly 4 bytes longer than the handshake body, to hold the handshake
  // header: 516 fits 512, but 517 does not.
  EXPECT_FALSE(is_ssl(record(1, 512 + 5, 0, 512).data(), 9));
  // The high length byte counts too: 1 makes the body 65536 + 512 bytes long.
  EXPECT_FALSE(is_ssl(record(1, 512 + 4, 1, 512).data(), 9));
  auto wrong_type = record(1, 516, 0, 512);
  wrong_type[0] = 23;
  EXPECT_FALSE(is_ssl(wrong_type.data(), 9));
  auto wrong_major = record(1, 516, 0, 512);
  wrong_major[1] = 2;
  EXPECT_FALSE(is_ssl(wrong_major.data(), 9));
  auto server_hello = record(1, 516, 0, 512);
  server_hello[5] = 2;
  EXPECT_FALSE(is_ssl(server_hello.data(), 9));
  const std::string get = "GET / HTTP/1.1\r\n";
  EXPECT_FALSE(is_ssl(reinterpret_cast<const unsigned char *>(get.data()), get.size()));
}

TEST(is_ssl, curl_request)
{
  using boost::asio::ip::tcp;
  boost::asio::io_context io;
  tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  const auto port = acceptor.local_endpoint().port();
  auto curl = std::async(std::launch::async, [port] {
    return tcptest::run("curl -s -m 3 http://127.0.0.1:" + std::to_string(port) + "/json_rpc >/dev/null 2>&1");
  });
  tcp::socket s(io);
  acceptor.accept(s);
  unsigned char first[9];
  boost::asio::read(s, boost::asio::buffer(first));
  // Closing before get() lets curl end without waiting for a reply.
  s.close();
  curl.get();
  EXPECT_FALSE(is_ssl(first, 9));
  EXPECT_EQ(std::string(reinterpret_cast<char *>(first), 9), "GET /json");
}

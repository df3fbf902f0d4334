// The TLS settings handed to a client or a server: whether to offer TLS and
// how to check the peer. Files that only pass settings on include this; the
// machinery that acts on them (contexts, streams, certificates) is declared in
// net_ssl.h, which pulls in Boost.Asio's SSL.
#pragma once

#include <boost/asio/ssl/stream_base.hpp>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace boost
{
namespace asio
{
class const_buffer;
class io_context;
namespace ssl
{
class context;
class verify_context;
template <typename Stream> class stream;
}  // namespace ssl
}  // namespace asio
}  // namespace boost

namespace hoxa
{
namespace net_utils
{
enum class ssl_support_t : std::uint8_t
{
  disabled = 0,
  enabled = 1,
  autodetect = 2,
};

enum class ssl_verification_mode_t : std::uint8_t
{
  none = 0,
  system_ca = 1,
  user_certificates = 2,
  user_ca_chain = 3
};

struct ssl_authentication_t
{
  std::string private_key_path;
  std::string certificate_path;

  // Loads the PEM key and then the PEM chain; raises the library's error.
  void use_ssl_certificate(boost::asio::ssl::context &ssl_context) const;
};

class ssl_options_t
{
public:
  // SHA-256 digests of accepted peer certificates, sorted for the search.
  std::vector<std::vector<std::uint8_t>> allowed_fingerprints;
  std::string ca_file;
  ssl_authentication_t auth;
  ssl_support_t support;
  ssl_verification_mode_t verification;

  explicit ssl_options_t(ssl_support_t support = ssl_support_t::disabled)
      : allowed_fingerprints(), ca_file(), auth(), support(support), verification(ssl_verification_mode_t::system_ca)
  {
  }

  // TLS on with the user's own certificates.
  ssl_options_t(std::vector<std::vector<std::uint8_t>> fingerprints, std::string ca_file);

  ssl_options_t(const ssl_options_t &) = default;
  ssl_options_t(ssl_options_t &&) = default;
  ssl_options_t &operator=(const ssl_options_t &) = default;
  ssl_options_t &operator=(ssl_options_t &&) = default;

  explicit operator bool() const noexcept { return support != ssl_support_t::disabled; }

  // True when a ".onion" or ".i2p" host is named or the user gave his own trust.
  bool has_strong_verification(const std::string &host) const noexcept;

  // True when the peer's own certificate (the chain's first) is pinned.
  bool has_fingerprint(boost::asio::ssl::verify_context &ctx) const;

  // A server context always carries a certificate: the user's, or a freshly
  // generated self-signed one. A client context carries one only when the
  // user configured it; generating an RSA key for it would cost seconds and
  // the key would never be asked for.
  boost::asio::ssl::context create_context(
      boost::asio::ssl::stream_base::handshake_type role = boost::asio::ssl::stream_base::server) const;

  // Right before a handshake: TCP no-delay, host name indication, verify mode
  // and callback. These options must outlive the stream's handshake.
  // Defined for TCP sockets only (net_ssl.cpp).
  template <typename Socket>
  void configure(boost::asio::ssl::stream<Socket> &socket, boost::asio::ssl::stream_base::handshake_type type,
                 const std::string &host = {}) const;

  // Runs io_context on the calling thread until the handshake ends or the
  // time-out passes; on failure the TCP socket is closed.
  // buffer: bytes already read from the peer (none: {}).
  template <typename Socket>
  bool handshake(boost::asio::io_context &io_context, boost::asio::ssl::stream<Socket> &socket,
                 boost::asio::ssl::stream_base::handshake_type type, boost::asio::const_buffer buffer,
                 const std::string &host = {}, std::chrono::milliseconds timeout = std::chrono::seconds(15)) const;
};

bool ssl_support_from_string(ssl_support_t &ssl, const std::string &s);
}  // namespace net_utils
}  // namespace hoxa

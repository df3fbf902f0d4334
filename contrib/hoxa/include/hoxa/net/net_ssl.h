// TLS policy of the network layer: the settings object, the contexts built
// from it, per-stream configuration with the peer check, the generated
// self-signed certificate, TLS detection on a shared port and a client or
// server handshake under a deadline.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/system/error_code.hpp>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <openssl/x509.h>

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
  void configure(boost::asio::ssl::stream<boost::asio::ip::tcp::socket> &socket,
                 boost::asio::ssl::stream_base::handshake_type type, const std::string &host = {}) const;

  // Runs io_context on the calling thread until the handshake ends or the
  // time-out passes; on failure the TCP socket is closed.
  bool handshake(boost::asio::io_context &io_context,
                 boost::asio::ssl::stream<boost::asio::ip::tcp::socket> &socket,
                 boost::asio::ssl::stream_base::handshake_type type,
                 boost::asio::const_buffer buffer = {}, const std::string &host = {},
                 std::chrono::milliseconds timeout = std::chrono::seconds(15)) const;
};

// True when the first 9 bytes open a TLS record carrying a ClientHello.
bool is_ssl(const unsigned char *data, std::size_t len);

bool ssl_support_from_string(ssl_support_t &ssl, const std::string &s);

bool create_ec_ssl_certificate(EVP_PKEY *&pkey, X509 *&cert, int type);
bool create_rsa_ssl_certificate(EVP_PKEY *&pkey, X509 *&cert);

// Writes base + ".key" (owner read-only) and base + ".crt".
boost::system::error_code store_ssl_keys(boost::asio::ssl::context &ssl, const std::string &base);
}  // namespace net_utils
}  // namespace hoxa

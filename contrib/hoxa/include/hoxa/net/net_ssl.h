// TLS machinery of the network layer: the contexts built from the settings
// (net_ssl_options.h), per-stream configuration with the peer check, the
// generated self-signed certificate, TLS detection on a shared port and a
// client or server handshake under a deadline.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/system/error_code.hpp>
#include <cstdint>
#include <string>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "hoxa/net/net_ssl_options.h"

namespace hoxa
{
namespace net_utils
{
// True when the first 9 bytes open a TLS record carrying a ClientHello.
bool is_ssl(const unsigned char *data, std::size_t len);

bool create_ec_ssl_certificate(EVP_PKEY *&pkey, X509 *&cert, int type);
bool create_rsa_ssl_certificate(EVP_PKEY *&pkey, X509 *&cert);

// Writes base + ".key" (owner read-only) and base + ".crt".
boost::system::error_code store_ssl_keys(boost::asio::ssl::context &ssl, const std::string &base);
}  // namespace net_utils
}  // namespace hoxa

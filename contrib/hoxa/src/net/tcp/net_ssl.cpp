/*
 * Sets up TLS for sockets: limits protocols and ciphers, loads or generates a certificate, decides
 * which peers to accept and drives a handshake against a deadline. An ssl_options_t yields a
 * context through create_context; a stream then goes through handshake, which calls configure to
 * install the peer check. That check falls back on the fingerprint list and the support mode when
 * the chain or host name does not pass. Beside this, is_ssl recognises a TLS client by its first
 * bytes, and store_ssl_keys writes a context's key and certificate to disk.
 */
#include "hoxa/net/net_ssl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/optional.hpp>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>

#include "logging/log.h"

#define NET_SSL_CAT "net.ssl"

namespace hoxa
{
namespace net_utils
{
namespace
{
// Ephemeral key exchange with authenticated ciphers only. The list matters for TLS 1.2, since
// create_context switches older versions off and OpenSSL keeps the TLS 1.3 suites in a separate
// list. A server picks by this order because server preference is set.
const char k_cipher_list[] =
    "ECDHE-ECDSA-CHACHA20-POLY1305-SHA256:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-ECDSA-AES256-GCM-SHA384:"
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-CHACHA20-POLY1305:ECDHE-RSA-AES256-GCM-SHA384:"
    "ECDHE-RSA-AES128-GCM-SHA256";

[[noreturn]] void fail(const std::string &text)
{
  MLOG_ERROR(NET_SSL_CAT, text);
  throw std::runtime_error(text);
}

// A lookup error counts as absent, and so does an empty path; create_context relies on the latter
// when no key is configured.
bool path_exists(const std::string &path)
{
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// Validity, serial, names and signature shared by both key kinds. Takes the
// key's ownership on failure only.
bool make_certificate(EVP_PKEY *&pkey, X509 *&cert, EVP_PKEY *key)
{
  X509 *c = X509_new();
  if (!c)
  {
    MLOG_ERROR(NET_SSL_CAT, "Failed to create new X509 certificate");
    EVP_PKEY_free(key);
    return false;
  }
  ASN1_INTEGER_set(X509_get_serialNumber(c), 1);
  X509_gmtime_adj(X509_getm_notBefore(c), 0);
  // 15724800 seconds are 182 days (182 * 86400), counted from now like notBefore.
  X509_gmtime_adj(X509_getm_notAfter(c), 15724800);
  if (!X509_set_pubkey(c, key))
  {
    MLOG_ERROR(NET_SSL_CAT, "Error setting pubkey on certificate");
    X509_free(c);
    EVP_PKEY_free(key);
    return false;
  }
  // Issuer equals subject, as a self-signed certificate needs. Signing comes last because the
  // signature covers the fields set before it.
  X509_set_issuer_name(c, X509_get_subject_name(c));
  if (X509_sign(c, key, EVP_sha256()) == 0)
  {
    MLOG_ERROR(NET_SSL_CAT, "Error signing certificate");
    X509_free(c);
    EVP_PKEY_free(key);
    return false;
  }
  // On success the caller has to free both objects; on failure pkey and cert keep the values they
  // came with.
  pkey = key;
  cert = c;
  return true;
}

struct file_closer
{
  void operator()(FILE *f) const noexcept
  {
    if (f)
      std::fclose(f);
  }
};

boost::system::error_code errno_code(int e) { return {e, boost::system::system_category()}; }

// Takes the earliest entry of OpenSSL's error queue, so callers clear the queue right before the
// call they report on. An empty queue gives 1, because a code of 0 would read as success.
boost::system::error_code ssl_code()
{
  const unsigned long e = ERR_get_error();
  return {static_cast<int>(e ? e : 1), boost::asio::error::get_ssl_category()};
}

// Opens path for writing with `mode` from its creation on; a file that
// existed keeps nothing of its old contents or permissions.
boost::system::error_code open_private(const std::string &path, mode_t mode, std::unique_ptr<FILE, file_closer> &out,
                                       bool log, const char *exists_text, const char *missing_text)
{
  // Asked before open, which would create the file and make the answer true in any case; it only
  // selects the log text.
  const bool existed = path_exists(path);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0)
  {
    // errno is saved first, since logging or close may overwrite it.
    const int e = errno;
    if (log)
      MLOG_ERROR(NET_SSL_CAT, (existed ? exists_text : missing_text) << path << "'");
    return errno_code(e);
  }
  // The mode given to open applies to new files only and is cut by the umask; fchmod sets it
  // exactly, also on a file that was there before.
  if (::fchmod(fd, mode) != 0)
  {
    const int e = errno;
    ::close(fd);
    return errno_code(e);
  }
  FILE *f = ::fdopen(fd, "wb");
  if (!f)
  {
    const int e = errno;
    ::close(fd);
    return errno_code(e);
  }
  // The stream owns fd from here on, so closing it closes the descriptor too.
  out.reset(f);
  return {};
}

// Buffered bytes may reach the file only in fclose, so a full disk can show up here, and the
// deleter would drop that result. The pointer is released first to prevent a second close. file
// must hold an open stream.
boost::system::error_code close_file(std::unique_ptr<FILE, file_closer> &file)
{
  FILE *f = file.release();
  if (std::fclose(f) != 0)
    return errno_code(errno);
  return {};
}
}  // namespace

ssl_options_t::ssl_options_t(std::vector<std::vector<std::uint8_t>> fingerprints, std::string ca_file)
    : allowed_fingerprints(std::move(fingerprints)),
      ca_file(std::move(ca_file)),
      auth(),
      support(ssl_support_t::enabled),
      verification(ssl_verification_mode_t::user_certificates)
{
  // has_fingerprint looks digests up by binary search, which needs this order; code that changes
  // the list later has to sort it again.
  std::sort(allowed_fingerprints.begin(), allowed_fingerprints.end());
}

// The match is exact and case-sensitive; an unknown word returns false and leaves ssl unchanged.
bool ssl_support_from_string(ssl_support_t &ssl, const std::string &s)
{
  if (s == "enabled")
    ssl = ssl_support_t::enabled;
  else if (s == "disabled")
    ssl = ssl_support_t::disabled;
  else if (s == "autodetect")
    ssl = ssl_support_t::autodetect;
  else
    return false;
  return true;
}

bool ssl_options_t::has_strong_verification(const std::string &host) const noexcept
{
  auto ends_with = [&host](const char *suffix, std::size_t n) {
    // The size test keeps host.size() - n from wrapping around on hosts shorter than the suffix.
    return host.size() >= n && host.compare(host.size() - n, n, suffix) == 0;
  };
  // Onion and I2P addresses are bound to the service's key by their own networks, so they count as
  // strong in any mode, even none.
  if (ends_with(".onion", 6) || ends_with(".i2p", 4))
    return true;
  return verification == ssl_verification_mode_t::user_certificates ||
         verification == ssl_verification_mode_t::user_ca_chain;
}

bool create_rsa_ssl_certificate(EVP_PKEY *&pkey, X509 *&cert)
{
  MLOG_INFO(NET_SSL_CAT, "Generating SSL certificate");
  EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
  if (!ctx)
  {
    MLOG_ERROR(NET_SSL_CAT, "Error allocating RSA private key");
    return false;
  }
  EVP_PKEY *key = nullptr;
  BIGNUM *exponent = BN_new();
  // ok carries the first failure along: later steps are skipped once it is false, and all paths
  // share the cleanup below.
  bool ok = exponent && BN_set_word(exponent, RSA_F4) == 1;
  if (!ok)
    MLOG_ERROR(NET_SSL_CAT, "Error allocating exponent");
  ok = ok && EVP_PKEY_keygen_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, 4096) == 1 &&
       EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx, exponent) == 1 && EVP_PKEY_generate(ctx, &key) == 1;
  if (!ok && exponent)
    MLOG_ERROR(NET_SSL_CAT, "Error generating RSA private key");
  // The key generation context took a copy of the exponent, so it can go here on success as well
  // as on failure.
  BN_free(exponent);
  EVP_PKEY_CTX_free(ctx);
  if (!ok)
  {
    EVP_PKEY_free(key);
    return false;
  }
  return make_certificate(pkey, cert, key);
}

// type is an OpenSSL NID; EVP_EC_gen wants the curve's short name, so NID_X9_62_prime256v1 becomes
// "prime256v1". A NID that OpenSSL does not know ends in false.
bool create_ec_ssl_certificate(EVP_PKEY *&pkey, X509 *&cert, int type)
{
  MLOG_INFO(NET_SSL_CAT, "Generating SSL certificate");
  const char *group = OBJ_nid2sn(type);
  if (!group)
  {
    MLOG_ERROR(NET_SSL_CAT, "Error getting EC group " << type);
    return false;
  }
  EVP_PKEY *key = EVP_EC_gen(group);
  if (!key)
  {
    MLOG_ERROR(NET_SSL_CAT, "Error generating EC private key");
    return false;
  }
  return make_certificate(pkey, cert, key);
}

// Expects both paths to be set, which create_context checks, and both files to be PEM. A file that
// is missing or unreadable surfaces here as a system_error naming the step that failed.
void ssl_authentication_t::use_ssl_certificate(boost::asio::ssl::context &ssl_context) const
{
  boost::system::error_code ec;
  ERR_clear_error();
  ssl_context.use_private_key_file(private_key_path, boost::asio::ssl::context::pem, ec);
  if (ec)
  {
    MLOG_ERROR(NET_SSL_CAT, "Failed to load private key file '" << private_key_path << "' into SSL context");
    throw boost::system::system_error(ec, "use_private_key_file");
  }
  ERR_clear_error();
  ssl_context.use_certificate_chain_file(certificate_path, ec);
  if (ec)
    throw boost::system::system_error(ec, "use_certificate_chain_file");
}

boost::asio::ssl::context ssl_options_t::create_context(boost::asio::ssl::stream_base::handshake_type role) const
{
  boost::asio::ssl::context ssl_context{boost::asio::ssl::context::sslv23};
  // With TLS disabled the plain context goes back before any path is looked at, so bad key paths
  // raise no error in this mode.
  if (support == ssl_support_t::disabled)
    return ssl_context;

  SSL_CTX *const ctx = ssl_context.native_handle();
  if (!ctx)
    fail("Failed to get SSL context");
  // The sslv23 method negotiates any version the library offers; these flags leave TLS 1.2 and
  // newer.
  SSL_CTX_set_options(ctx, SSL_OP_ALL | SSL_OP_NO_SSLv3 | SSL_OP_NO_TLSv1 | SSL_OP_NO_TLSv1_1);
  SSL_CTX_set_cipher_list(ctx, k_cipher_list);

  // Without this flag a client refuses servers that lack secure renegotiation.
  SSL_CTX_clear_options(ctx, SSL_OP_LEGACY_SERVER_CONNECT);
  SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
  SSL_CTX_set_options(ctx, SSL_OP_NO_TICKET);
  SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION);
  SSL_CTX_set_options(ctx, SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
  SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION);
  SSL_CTX_set_options(ctx, SSL_OP_CIPHER_SERVER_PREFERENCE);

  switch (verification)
  {
    case ssl_verification_mode_t::user_certificates:
      // Depth 0 allows no intermediate CA between the peer's certificate and a trusted one. The CA
      // chain mode enters below and keeps the default depth.
      SSL_CTX_set_verify_depth(ctx, 0);
      [[fallthrough]];
    case ssl_verification_mode_t::user_ca_chain:
      if (!ca_file.empty())
      {
        // Old queue entries are dropped so that the code read after a failure belongs to this
        // load.
        ERR_clear_error();
        if (SSL_CTX_load_verify_locations(ctx, ca_file.c_str(), nullptr) != 1)
        {
          const unsigned long e = ERR_get_error();
          if (e)
            throw boost::system::system_error(
                boost::system::error_code(static_cast<int>(e), boost::asio::error::get_ssl_category()),
                "Failed to load user CA file at " + ca_file);
        }
      }
      break;
    case ssl_verification_mode_t::system_ca:
    {
      // The system's roots as OpenSSL finds them (SSL_CERT_FILE, SSL_CERT_DIR
      // or the built-in paths), in a store of their own; none is no error.
      X509_STORE *store = X509_STORE_new();
      if (store)
      {
        X509_STORE_set_default_paths(store);
        ERR_clear_error();
        // The context takes over the store and frees it later, so it must not be freed here.
        SSL_CTX_set_cert_store(ctx, store);
      }
      break;
    }
    default:
      break;
  }

  if (auth.private_key_path.empty() != auth.certificate_path.empty())
    fail("private key and certificate must be either both given or both empty");
  // Two empty paths both count as absent and pass. Two given paths whose files are both missing
  // pass as well, and then fail while loading in use_ssl_certificate.
  const bool key_exists = path_exists(auth.private_key_path);
  const bool cert_exists = path_exists(auth.certificate_path);
  if (key_exists && !cert_exists)
    fail("private key is present, but certificate file '" + auth.certificate_path + "' is missing");
  if (cert_exists && !key_exists)
    fail("certificate is present, but private key file '" + auth.private_key_path + "' is missing");

  if (!auth.private_key_path.empty())
  {
    auth.use_ssl_certificate(ssl_context);
  }
  else if (role == boost::asio::ssl::stream_base::server)
  {
    // A server cannot do without a certificate, so each call makes a new self-signed one; its
    // fingerprint therefore changes from context to context. A client without a key just presents
    // none.
    EVP_PKEY *pkey = nullptr;
    X509 *cert = nullptr;
    if (!create_rsa_ssl_certificate(pkey, cert))
      fail("Failed to create certificate");
    if (SSL_CTX_use_certificate(ctx, cert) != 1)
    {
      X509_free(cert);
      EVP_PKEY_free(pkey);
      fail("Failed to use generated certificate");
    }
    if (SSL_CTX_use_PrivateKey(ctx, pkey) != 1)
    {
      MLOG_ERROR(NET_SSL_CAT, "Failed to use generated RSA private key for RSA");
      X509_free(cert);
      EVP_PKEY_free(pkey);
      fail("Failed to use any generated certificate");
    }
    // The context holds its own references to both objects, so the local ones are dropped on
    // success too.
    X509_free(cert);
    EVP_PKEY_free(pkey);
  }
  return ssl_context;
}

// An empty list matches nobody. A self-signed peer that fails the chain check can still be
// accepted by the verify callback through this lookup.
bool ssl_options_t::has_fingerprint(boost::asio::ssl::verify_context &ctx) const
{
  if (allowed_fingerprints.empty())
    return false;
  X509_STORE_CTX *sctx = ctx.native_handle();
  if (!sctx)
  {
    MLOG_ERROR(NET_SSL_CAT, "Error getting verify_context handle");
    return false;
  }
  // The peer's own certificate, whatever depth is being checked.
  STACK_OF(X509) *chain = X509_STORE_CTX_get0_chain(sctx);
  X509 *cert = (chain && sk_X509_num(chain) >= 1) ? sk_X509_value(chain, 0) : nullptr;
  if (!cert)
  {
    MLOG_ERROR(NET_SSL_CAT, "No certificate found in verify_context");
    return false;
  }
  std::vector<std::uint8_t> digest(EVP_MAX_MD_SIZE);
  unsigned int size = 0;
  if (!X509_digest(cert, EVP_sha256(), digest.data(), &size))
  {
    MLOG_ERROR(NET_SSL_CAT, "Failed to create certificate fingerprint");
    return false;
  }
  // The buffer has room for the largest digest; cut to the 32 bytes of SHA-256 it can equal a list
  // entry, which it never would with trailing zeros.
  digest.resize(size);
  return std::binary_search(allowed_fingerprints.begin(), allowed_fingerprints.end(), digest);
}

// Must run before the handshake starts. The installed callback keeps a pointer to this object, so
// the options have to outlive the handshake, while host is copied.
template <typename Socket>
void ssl_options_t::configure(boost::asio::ssl::stream<Socket> &socket,
                              boost::asio::ssl::stream_base::handshake_type type, const std::string &host) const
{
  socket.next_layer().set_option(boost::asio::ip::tcp::no_delay(true));

  const bool client = type == boost::asio::ssl::stream_base::client;
  if (client && !host.empty())
    SSL_set_tlsext_host_name(socket.native_handle(), host.c_str());

  // A client checks its server in every mode but none. A server asks for client certificates only
  // if it has fingerprints or a CA file to judge them by; otherwise ordinary clients without a
  // certificate would be turned away.
  const bool verify_peer =
      verification != ssl_verification_mode_t::none &&
      (client || !allowed_fingerprints.empty() || !ca_file.empty());
  if (!verify_peer)
  {
    socket.set_verify_mode(boost::asio::ssl::verify_none);
    return;
  }

  socket.set_verify_mode(boost::asio::ssl::verify_peer | boost::asio::ssl::verify_fail_if_no_peer_cert);
  socket.set_verify_callback([this, host](bool preverified, boost::asio::ssl::verify_context &ctx) {
    if (preverified)
    {
      // A public CA vouches for many hosts, so under system_ca a valid chain must also match the
      // host name. In the user modes the trusted set is the user's own choice and the chain
      // suffices.
      if (verification != ssl_verification_mode_t::system_ca || host.empty())
        return true;
      if (boost::asio::ssl::host_name_verification(host)(true, ctx))
        return true;
    }
    if (has_fingerprint(ctx))
      return true;
    // Reached when neither chain nor fingerprint passed. Autodetect goes on with a warning,
    // whereas enabled refuses and makes the handshake fail.
    if (support == ssl_support_t::autodetect)
    {
      MLOG_WARNING(NET_SSL_CAT, "SSL peer has not been verified");
      return true;
    }
    MLOG_ERROR(NET_SSL_CAT, "SSL certificate is not in the allowed list, connection dropped");
    return false;
  });
}

namespace
{
// Shared by the caller and both handlers: a handler left queued when another
// party stops the loop may still run (or be destroyed) after the call returns.
struct handshake_wait
{
  std::mutex mutex;
  std::condition_variable_any wakeup;
  // Stays empty until the handshake handler has run; handshake turns an empty value into
  // operation_aborted.
  boost::optional<boost::system::error_code> outcome;
  bool deadline_pending = true;
  bool handshake_pending = true;
  // At most one of the two won flags becomes true: whichever handler first takes the mutex sets
  // its own, and the other then refrains from cancelling.
  bool handshake_won = false;
  bool deadline_won = false;
  bool returned = false;  // the call is over: handlers touch no socket
};
}  // namespace

// Blocks the caller while polling io_context, so unrelated handlers queued there may run on this
// thread too. buffer holds bytes already taken from the socket, such as those read for is_ssl, and
// must stay valid during the call. On failure the socket is closed.
template <typename Socket>
bool ssl_options_t::handshake(boost::asio::io_context &io_context,
                              boost::asio::ssl::stream<Socket> &socket,
                              boost::asio::ssl::stream_base::handshake_type type, boost::asio::const_buffer buffer,
                              const std::string &host, std::chrono::milliseconds timeout) const
{
  configure(socket, type, host);

  // A stopped context would run no handlers, and the loop below would end at once.
  if (io_context.stopped())
    io_context.restart();

  auto strand = std::make_shared<boost::asio::io_context::strand>(io_context);
  auto timer = std::make_shared<boost::asio::steady_timer>(io_context);
  const auto now = std::chrono::steady_clock::now();
  // now + timeout would overflow for huge values such as milliseconds::max(), so these wait until
  // the largest time point instead.
  if (timeout >= std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::time_point::max() - now))
    timer->expires_at(std::chrono::steady_clock::time_point::max());
  else
    timer->expires_at(now + timeout);

  auto state = std::make_shared<handshake_wait>();
  auto *tcp = &socket.next_layer();

  // Also runs when the handshake cancels the timer; handshake_won then keeps it off the socket. On
  // a real expiry, cancelling the socket makes the pending handshake finish with an error, which
  // ends the loop.
  timer->async_wait([state, tcp](const boost::system::error_code &) {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->deadline_pending = false;
    state->wakeup.notify_all();
    if (!state->handshake_won && !state->returned)
    {
      state->deadline_won = true;
      boost::system::error_code ignored;
      tcp->cancel(ignored);
    }
  });

  auto *stream = &socket;
  boost::asio::post(*strand, [state, strand, timer, stream, type, buffer] {
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      if (state->returned)
        return;
    }
    stream->async_handshake(
        type, buffer,
        boost::asio::bind_executor(*strand, [state, timer](const boost::system::error_code &ec, std::size_t) {
          std::lock_guard<std::mutex> lock(state->mutex);
          state->handshake_pending = false;
          state->wakeup.notify_all();
          state->outcome = ec;
          if (!state->deadline_won)
          {
            state->handshake_won = true;
            // Cancelling brings the timer handler forward, so the loop need not wait for the full
            // timeout before both flags are clear.
            timer->cancel();
          }
        }));
  });

  while (!io_context.stopped())
  {
    const bool ran = io_context.poll_one() != 0;
    std::unique_lock<std::mutex> lock(state->mutex);
    // Nothing was ready, so wait instead of spinning. Handlers run by another thread wake this at
    // once; socket events that only poll_one can pick up are seen after 30 ms at most.
    if (!ran)
      state->wakeup.wait_for(lock, std::chrono::milliseconds(30),
                             [&] { return !state->deadline_pending && !state->handshake_pending; });
    if (!state->deadline_pending && !state->handshake_pending)
      break;
  }

  boost::system::error_code outcome;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    // Set under the mutex, so a handler that runs later sees it before it could touch a socket the
    // caller may have destroyed.
    state->returned = true;
    outcome = state->outcome ? *state->outcome : boost::asio::error::operation_aborted;
    if (state->deadline_pending)
      timer->cancel();
  }

  if (outcome)
  {
    boost::system::error_code ignored;
    socket.next_layer().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    socket.next_layer().close(ignored);
    MLOG_ERROR(NET_SSL_CAT, "SSL handshake failed, connection dropped: " << outcome.message());
    return false;
  }
  MLOG_DEBUG(NET_SSL_CAT, "SSL handshake success");
  return true;
}

// The template bodies live in this source file, so a stream over another socket type needs its own
// instantiation here.
template void ssl_options_t::configure(boost::asio::ssl::stream<boost::asio::ip::tcp::socket> &,
                                       boost::asio::ssl::stream_base::handshake_type, const std::string &) const;
template bool ssl_options_t::handshake(boost::asio::io_context &, boost::asio::ssl::stream<boost::asio::ip::tcp::socket> &,
                                       boost::asio::ssl::stream_base::handshake_type, boost::asio::const_buffer,
                                       const std::string &, std::chrono::milliseconds) const;

// Matches a TLS record (0x16, major version 3) that holds exactly one ClientHello (type 1). Fewer
// than 9 bytes give false, so callers should collect that many first.
bool is_ssl(const unsigned char *data, std::size_t len)
{
  if (len < 9)
    return false;
  MLOG_DEBUG(NET_SSL_CAT, "SSL detection buffer, " << len << " bytes: " << unsigned(data[0]) << " "
                                                   << unsigned(data[1]) << " " << unsigned(data[2]) << " "
                                                   << unsigned(data[3]) << " " << unsigned(data[4]) << " "
                                                   << unsigned(data[5]) << " " << unsigned(data[6]) << " "
                                                   << unsigned(data[7]) << " " << unsigned(data[8]));
  // The handshake header takes 4 bytes of the record. Example: bytes 02 00 give a record of 512,
  // bytes 01 FC a hello of 508, and 508 + 4 = 512 matches. data[6], the top length byte, must be
  // 0.
  const unsigned record_len = (unsigned(data[3]) << 8) | data[4];
  const unsigned handshake_len = (unsigned(data[7]) << 8) | data[8];
  return data[0] == 0x16 && data[1] == 3 && data[5] == 1 && data[6] == 0 && record_len == handshake_len + 4;
}

boost::system::error_code store_ssl_keys(boost::asio::ssl::context &ssl, const std::string &base)
{
  const boost::system::error_code invalid = errno_code(EINVAL);
  SSL_CTX *const ctx = ssl.native_handle();
  if (!ctx)
  {
    MLOG_ERROR(NET_SSL_CAT, "Context is null");
    return invalid;
  }
  if (base.empty())
  {
    MLOG_ERROR(NET_SSL_CAT, "Need filename");
    return invalid;
  }
  // Both are borrowed from the context and must not be freed here.
  EVP_PKEY *const pkey = SSL_CTX_get0_privatekey(ctx);
  X509 *const cert = SSL_CTX_get0_certificate(ctx);
  if (!pkey || !cert)
    return invalid;

  std::unique_ptr<FILE, file_closer> file;
  const std::string key_path = base + ".key";
  // The key is written as base.key, readable by its owner alone. Storing again under the same base
  // meets that read-only file, and without extra privileges open then fails with the first of
  // these messages.
  if (auto ec = open_private(key_path, 0400, file, true, "Permission denied to overwrite SSL private key file: '",
                             "Could not open SSL private key file for writing: '"))
    return ec;
  ERR_clear_error();
  if (PEM_write_PrivateKey(file.get(), pkey, nullptr, nullptr, 0, nullptr, nullptr) != 1)
    return ssl_code();
  if (auto ec = close_file(file))
    return ec;

  const std::string cert_path = base + ".crt";
  if (auto ec = open_private(cert_path, 0444, file, false, "", ""))
    return ec;
  ERR_clear_error();
  if (PEM_write_X509(file.get(), cert) != 1)
    return ssl_code();
  if (auto ec = close_file(file))
    return ec;
  return {};
}
}  // namespace net_utils
}  // namespace hoxa

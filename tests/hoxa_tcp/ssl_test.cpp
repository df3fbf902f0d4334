/*
 * Checks the TLS options of hoxa::net_utils at three depths: how they are parsed and built, what
 * they leave in an OpenSSL context or stream, and whether real handshakes over loopback pass or
 * fail. Contexts and streams are read back through native_handle() and the OpenSSL getters, while
 * the handshake cases talk to tls_server or silent_listener from the helpers. Key files come from
 * tcptest::keys(), which holds a pair signed by the test CA and a self-signed pair. Many refusals
 * are checked by log text as well as by result, so the message strings here must change together
 * with those the library logs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "common/log_capture.h"
#include "hoxa/net/net_ssl.h"
#include "tls_helpers.h"

using namespace hoxa::net_utils;
using boost::asio::ssl::stream_base;

namespace
{
// Names an existing key pair, so create_context() loads files and spends no time on generating a
// key. The verification mode stays at the constructor's default, system_ca, which without
// fingerprints or a CA file asks the client for no certificate.
ssl_options_t server_options(ssl_support_t support = ssl_support_t::enabled)
{
  ssl_options_t o(support);
  o.auth.private_key_path = tcptest::keys().server_key;
  o.auth.certificate_path = tcptest::keys().server_cert;
  return o;
}

// A client presenting its own certificate, so no key is generated.
ssl_options_t client_options(ssl_support_t support, ssl_verification_mode_t verification)
{
  ssl_options_t o(support);
  o.verification = verification;
  // This pair is not issued by the test CA. That does not disturb the handshakes with a
  // server_options() server, since such a server does not ask for a client certificate.
  o.auth.private_key_path = tcptest::keys().self_key;
  o.auth.certificate_path = tcptest::keys().self_cert;
  return o;
}

// An empty result means that create_context() did not throw, so a comparison with an expected
// message then fails. boost::system::system_error derives from std::runtime_error and would be
// caught here too; tests that must tell the two apart catch it themselves.
std::string runtime_error_text(const ssl_options_t &o)
{
  try
  {
    o.create_context();
  }
  catch (const std::runtime_error &e)
  {
    return e.what();
  }
  return "";
}

// Sets an environment variable for one scope.
struct scoped_env
{
  // Whether the variable existed is stored apart from its text, so one that was set but empty is
  // put back as empty and not removed. The environment belongs to the whole process, so declare
  // this before the servers and contexts that should see the value.
  scoped_env(const char *name, const std::string &value) : name(name)
  {
    const char *old = getenv(name);
    had = old != nullptr;
    if (had)
      previous = old;
    // The old text has to be copied before this call, because setenv may invalidate the pointer
    // that getenv returned.
    setenv(name, value.c_str(), 1);
  }
  ~scoped_env()
  {
    if (had)
      setenv(name, previous.c_str(), 1);
    else
      unsetenv(name);
  }
  // Only the pointer is kept, and the destructor uses it again, so the name must outlive the
  // object. The tests pass string literals.
  const char *name;
  bool had;
  std::string previous;
};
}  // namespace

// Accepted names must match exactly: a capital letter, a space on either side, a shortened word or
// an empty string is refused.
TEST(ssl_options, support_from_text)
{
  const struct
  {
    const char *text;
    bool ok;
    ssl_support_t mode;
  } rows[] = {{"enabled", true, ssl_support_t::enabled},       {"disabled", true, ssl_support_t::disabled},
              {"autodetect", true, ssl_support_t::autodetect}, {"Enabled", false, {}},
              {" enabled", false, {}},                         {"enabled ", false, {}},
              {"auto", false, {}},                             {"DISABLED", false, {}},
              {"", false, {}}};
  for (const auto &r : rows)
  {
    ssl_support_t out = ssl_support_t::autodetect;
    // A refused text must leave the output alone. Starting from 9, which none of the rows expects
    // as a mode, makes any write by the parser visible.
    if (!r.ok)
      out = static_cast<ssl_support_t>(9);
    EXPECT_EQ(ssl_support_from_string(out, r.text), r.ok) << r.text;
    if (r.ok)
      EXPECT_EQ(out, r.mode) << r.text;
    else
      EXPECT_EQ(out, static_cast<ssl_support_t>(9)) << r.text;
  }
}

// The two user modes count as strong for each host in the table, while none and system_ca depend
// on the host's ending. That ending needs its dot and lower case: "abc.i2p" and even ".i2p" pass,
// but "abci2p" and "abc.ONION" do not.
TEST(ssl_options, strong_verification)
{
  const struct
  {
    const char *host;
    bool weak_modes, strong_modes;
  } rows[] = {{"abc.onion", true, true}, {"abc.i2p", true, true},   {"abc.ONION", false, true},
              {"abconion", false, true}, {"abci2p", false, true},   {"example.org", false, true},
              {".i2p", true, true},      {"onion", false, true}};
  for (const auto &r : rows)
  {
    for (auto mode : {ssl_verification_mode_t::none, ssl_verification_mode_t::system_ca})
    {
      ssl_options_t o(ssl_support_t::enabled);
      o.verification = mode;
      EXPECT_EQ(o.has_strong_verification(r.host), r.weak_modes) << r.host;
    }
    for (auto mode : {ssl_verification_mode_t::user_certificates, ssl_verification_mode_t::user_ca_chain})
    {
      ssl_options_t o(ssl_support_t::enabled);
      o.verification = mode;
      EXPECT_EQ(o.has_strong_verification(r.host), r.strong_modes) << r.host;
    }
  }
}

TEST(ssl_options, construction)
{
  const ssl_options_t plain(ssl_support_t::autodetect);
  EXPECT_EQ(plain.verification, ssl_verification_mode_t::system_ca);
  // The conversion to bool asks whether TLS may be used at all, so autodetect counts as true and
  // disabled alone gives false here.
  EXPECT_TRUE(static_cast<bool>(plain));
  EXPECT_FALSE(static_cast<bool>(ssl_options_t(ssl_support_t::disabled)));

  const ssl_options_t pinned({{3, 2}, {1, 9}, {2}}, "ca.pem");
  EXPECT_EQ(pinned.support, ssl_support_t::enabled);
  EXPECT_EQ(pinned.verification, ssl_verification_mode_t::user_certificates);
  // The constructor sorts the fingerprints byte by byte: {3, 2}, {1, 9}, {2} become {1, 9}, {2},
  // {3, 2}. The first byte decides here, so the shorter {2} still comes before {3, 2}.
  EXPECT_EQ(pinned.allowed_fingerprints, (std::vector<std::vector<std::uint8_t>>{{1, 9}, {2}, {3, 2}}));
  EXPECT_EQ(pinned.ca_file, "ca.pem");
}

TEST(ssl_options, disabled_context_is_bare)
{
  auto ctx = ssl_options_t(ssl_support_t::disabled).create_context();
  EXPECT_EQ(SSL_CTX_get0_certificate(ctx.native_handle()), nullptr);
  // The enabled context in the next test has this bit set. Its absence here shows that disabled
  // support skips the option setup as well as the certificate.
  EXPECT_EQ(SSL_CTX_get_options(ctx.native_handle()) & SSL_OP_NO_TICKET, 0u);
}

TEST(ssl_options, enabled_context_options)
{
  auto ctx = server_options().create_context();
  const auto options = SSL_CTX_get_options(ctx.native_handle());
  for (auto bit : {SSL_OP_NO_SSLv3, SSL_OP_NO_TLSv1, SSL_OP_NO_TLSv1_1, SSL_OP_NO_TICKET, SSL_OP_NO_RENEGOTIATION,
                   SSL_OP_NO_COMPRESSION, SSL_OP_CIPHER_SERVER_PREFERENCE,
                   SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION})
    EXPECT_NE(options & bit, 0u) << bit;
  // Some OpenSSL releases set this bit in each new context, so it has to be cleared explicitly.
  // Setting the options listed above would not remove it.
  EXPECT_EQ(options & SSL_OP_LEGACY_SERVER_CONNECT, 0u);
  // This goes with SSL_OP_NO_TICKET above: the session cache and tickets are the two ways in which
  // a TLS 1.2 session could be resumed.
  EXPECT_EQ(SSL_CTX_get_session_cache_mode(ctx.native_handle()), SSL_SESS_CACHE_OFF);
  EXPECT_NE(SSL_CTX_get0_certificate(ctx.native_handle()), nullptr);
}

// Goes through the ways a key and certificate pair can be incomplete: one path empty, one file
// absent on either side, and both files absent. The first three are caught by checks before
// loading, each with its own message.
TEST(ssl_options, key_and_certificate_paths_refused)
{
  test::log_capture logs("net.ssl:ERROR");
  const std::string missing = "/nonexistent/x.pem";
  ssl_options_t o(ssl_support_t::enabled);
  o.auth.certificate_path = tcptest::keys().server_cert;
  EXPECT_EQ(runtime_error_text(o), "private key and certificate must be either both given or both empty");
  EXPECT_EQ(logs.count(el::Level::Error, "net.ssl",
                       "private key and certificate must be either both given or both empty"),
            1u);

  o.auth.private_key_path = tcptest::keys().server_key;
  o.auth.certificate_path = missing;
  EXPECT_EQ(runtime_error_text(o), "private key is present, but certificate file '" + missing + "' is missing");

  o.auth.private_key_path = missing;
  o.auth.certificate_path = tcptest::keys().server_cert;
  EXPECT_EQ(runtime_error_text(o), "certificate is present, but private key file '" + missing + "' is missing");

  // With both files absent neither of the one-sided messages applies, so the error comes from
  // loading itself. The key is loaded first, which is why the exception names
  // use_private_key_file.
  o.auth.private_key_path = missing;
  // The different name lets the log check below prove which of the two files was reported.
  o.auth.certificate_path = missing + "2";
  try
  {
    o.create_context();
    FAIL() << "missing files accepted";
  }
  catch (const boost::system::system_error &e)
  {
    EXPECT_NE(std::string(e.what()).find("use_private_key_file"), std::string::npos) << e.what();
  }
  EXPECT_EQ(logs.count(el::Level::Error, "net.ssl", "Failed to load private key file '" + missing + "' into SSL context"),
            1u);
}

TEST(ssl_options, user_ca_file_failure)
{
  tcptest::temp_dir dir;
  {
    // The inner scope closes the stream, so the text is flushed to disk before create_context()
    // reads the file.
    std::ofstream bad(dir.file("bad.pem"));
    // The PEM frame is intact and only its body is invalid, so the file opens and the failure
    // comes from parsing it.
    bad << "-----BEGIN CERTIFICATE-----\nnot base64\n-----END CERTIFICATE-----\n";
  }
  ssl_options_t o = server_options();
  o.verification = ssl_verification_mode_t::user_ca_chain;
  o.ca_file = dir.file("bad.pem");
  try
  {
    o.create_context();
    FAIL() << "bad CA file accepted";
  }
  catch (const boost::system::system_error &e)
  {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The text that follows the prefix comes from the underlying error and is left unchecked.
    EXPECT_EQ(std::string(e.what()).rfind("Failed to load user CA file at " + dir.file("bad.pem"), 0), 0u)
        << e.what();
  }
}

// One RSA-4096 generation serves the generated-certificate checks.
TEST(ssl_options, generated_certificate_and_stored_keys)
{
  test::log_capture logs("net.ssl:INFO");
  auto ctx = ssl_options_t(ssl_support_t::enabled).create_context();
  EXPECT_EQ(logs.count(el::Level::Info, "net.ssl", "Generating SSL certificate"), 1u);
  // The get0 call lends the certificate: the context still owns it, so it must not be freed here.
  X509 *cert = SSL_CTX_get0_certificate(ctx.native_handle());
  ASSERT_NE(cert, nullptr);
  int days = 0, seconds = 0;
  ASSERT_EQ(ASN1_TIME_diff(&days, &seconds, X509_get0_notBefore(cert), X509_get0_notAfter(cert)), 1);
  // ASN1_TIME_diff splits the span into days and leftover seconds, so both are joined before
  // comparing. The expected lifetime is 182 days: 182 * 86400 = 15724800.
  EXPECT_EQ(days * 86400 + seconds, 15724800);

  tcptest::temp_dir dir;
  const std::string base = dir.file("rpc");
  EXPECT_EQ(store_ssl_keys(ctx, ""), boost::system::errc::invalid_argument);
  EXPECT_EQ(logs.count(el::Level::Error, "net.ssl", "Need filename"), 1u);
  // The result is an error code, which converts to true on failure, so false means that both files
  // were written.
  ASSERT_FALSE(store_ssl_keys(ctx, base));

  struct stat st{};
  ASSERT_EQ(stat((base + ".key").c_str(), &st), 0);
  // The mask drops the file type bits. Mode 0400 leaves even the owner without write permission,
  // and the refused second store below rests on that.
  EXPECT_EQ(st.st_mode & 0777, 0400u);
  ASSERT_EQ(stat((base + ".crt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);

  // The owner may not write the key again (root may, whatever the mode).
  if (geteuid() != 0)
  {
    EXPECT_EQ(store_ssl_keys(ctx, base), boost::system::errc::permission_denied);
    EXPECT_EQ(logs.count(el::Level::Error, "net.ssl",
                         "Permission denied to overwrite SSL private key file: '" + base + ".key'"),
              1u);
  }

  const auto text = tcptest::run("openssl x509 -noout -text -in " + base + ".crt");
  ASSERT_EQ(text.status, 0);
  for (const char *needle : {"Public-Key: (4096 bit)", "Serial Number: 1 (0x1)", "Signature Algorithm: sha256WithRSAEncryption"})
    EXPECT_NE(text.out.find(needle), std::string::npos) << needle << "\n" << text.out;
  // The line break directly after the label shows that the name is empty. The subject check works
  // the same way.
  EXPECT_NE(text.out.find("Issuer: \n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Subject: \n"), std::string::npos) << text.out;
  const auto key = tcptest::run("openssl pkey -noout -text -in " + base + ".key");
  EXPECT_EQ(key.status, 0);
  EXPECT_NE(key.out.find("4096 bit"), std::string::npos);

  // The stored pair loads back as the user's own certificate.
  ssl_options_t again(ssl_support_t::enabled);
  again.auth.private_key_path = base + ".key";
  again.auth.certificate_path = base + ".crt";
  EXPECT_NO_THROW(again.create_context());
}

// A client context gets a certificate only from the user's own files; the
// server side keeps generating one.
TEST(ssl_options, client_context_generates_no_certificate)
{
  // The generation message is logged at info level, so a stricter filter would make the zero
  // counts below pass without proving anything.
  test::log_capture logs("net.ssl:INFO");
  for (const auto support : {ssl_support_t::enabled, ssl_support_t::autodetect})
    for (const auto mode : {ssl_verification_mode_t::none, ssl_verification_mode_t::system_ca,
                            ssl_verification_mode_t::user_certificates})
    {
      ssl_options_t o(support);
      o.verification = mode;
      auto ctx = o.create_context(stream_base::client);
      EXPECT_EQ(SSL_CTX_get0_certificate(ctx.native_handle()), nullptr) << int(support) << " " << int(mode);
      // Leaving out the certificate must not leave out the protocol limits, so one of those
      // options is checked in each combination.
      EXPECT_EQ(SSL_CTX_get_options(ctx.native_handle()) & SSL_OP_NO_TLSv1_1, SSL_OP_NO_TLSv1_1);
    }
  EXPECT_EQ(logs.count(el::Level::Info, "net.ssl", "Generating SSL certificate"), 0u);

  auto own = client_options(ssl_support_t::enabled, ssl_verification_mode_t::none).create_context(stream_base::client);
  EXPECT_NE(SSL_CTX_get0_certificate(own.native_handle()), nullptr);

  // The path checks hold for a client as for a server.
  ssl_options_t half(ssl_support_t::enabled);
  // The certificate path stays empty, which makes this a half-given pair.
  half.auth.private_key_path = tcptest::keys().self_key;
  EXPECT_THROW(half.create_context(stream_base::client), std::runtime_error);

  // Without a certificate of its own the client still completes a handshake.
  tcptest::tls_server server(server_options());
  ssl_options_t bare(ssl_support_t::enabled);
  bare.verification = ssl_verification_mode_t::none;
  EXPECT_TRUE(tcptest::client_handshake(bare, server.port(), "localhost"));
  // The capture covers the server's context too. server_options() names key files, so neither end
  // had a reason to generate a certificate.
  EXPECT_EQ(logs.count(el::Level::Info, "net.ssl", "Generating SSL certificate"), 0u);
}

TEST(ssl_options, ec_certificate)
{
  EVP_PKEY *key = nullptr;
  X509 *cert = nullptr;
  // On success the caller owns both the key and the certificate and has to free them, as done
  // below.
  ASSERT_TRUE(create_ec_ssl_certificate(key, cert, NID_X9_62_prime256v1));
  EXPECT_EQ(ASN1_INTEGER_get(X509_get0_serialNumber(cert)), 1);
  EXPECT_EQ(X509_get_signature_nid(cert), NID_ecdsa_with_SHA256);
  X509_free(cert);
  EVP_PKEY_free(key);

  test::log_capture logs("net.ssl:ERROR");
  // No curve has this number, so the call stops at the group lookup and reports it.
  EXPECT_FALSE(create_ec_ssl_certificate(key, cert, 999999));
  EXPECT_EQ(logs.count(el::Level::Error, "net.ssl", "Error getting EC group 999999"), 1u);
}

// A server requests a client certificate when it has fingerprints or a CA to compare it with. In
// the last row both are given, yet mode none wins and nothing is requested.
TEST(ssl_options, configure_server_asks_for_certificates_only_with_something_to_check)
{
  boost::asio::io_context io;
  const struct
  {
    ssl_verification_mode_t mode;
    bool fingerprints, ca;
    bool asks;
  } rows[] = {{ssl_verification_mode_t::system_ca, false, false, false},
              {ssl_verification_mode_t::system_ca, true, false, true},
              {ssl_verification_mode_t::user_ca_chain, false, true, true},
              {ssl_verification_mode_t::none, true, true, false}};
  for (const auto &r : rows)
  {
    ssl_options_t o = server_options();
    o.verification = r.mode;
    if (r.fingerprints)
      o.allowed_fingerprints.push_back(std::vector<std::uint8_t>(32, 1));
    // The context comes from disabled options on purpose: it carries no verification setup, so the
    // mode read from the stream below must have been set by configure().
    auto ctx = ssl_options_t(ssl_support_t::disabled).create_context();
    boost::asio::ssl::stream<boost::asio::ip::tcp::socket> s(io, ctx);
    // configure() sets the no-delay option on the socket, which needs an open descriptor but no
    // connection.
    s.next_layer().open(boost::asio::ip::tcp::v4());
    if (r.ca)
      o.ca_file = tcptest::keys().ca_cert;
    o.configure(s, stream_base::server);
    // On the server side SSL_VERIFY_PEER is the flag that makes OpenSSL send a certificate
    // request.
    EXPECT_EQ((SSL_get_verify_mode(s.native_handle()) & SSL_VERIFY_PEER) != 0, r.asks) << int(r.mode);
    boost::asio::ip::tcp::no_delay nd;
    s.next_layer().get_option(nd);
    EXPECT_TRUE(nd.value());
  }

  // A closed socket cannot take the no-delay option.
  auto ctx = ssl_options_t(ssl_support_t::disabled).create_context();
  boost::asio::ssl::stream<boost::asio::ip::tcp::socket> closed(io, ctx);
  EXPECT_THROW(server_options().configure(closed, stream_base::server), boost::system::system_error);
}

TEST(ssl_handshake, pinned_fingerprint_passes_and_changed_byte_is_refused)
{
  tcptest::tls_server server(server_options());
  auto pin = tcptest::fingerprint_of(tcptest::keys().server_cert);
  // A SHA-256 digest has 32 bytes. Checking the size first also guards the access to pin[7]
  // further down.
  ASSERT_EQ(pin.size(), 32u);

  ssl_options_t client = client_options(ssl_support_t::enabled, ssl_verification_mode_t::user_certificates);
  // The all-zero and all-0xff entries sort to either side of the real pin, so the match has to be
  // found in the middle of the list.
  client.allowed_fingerprints = {std::vector<std::uint8_t>(32, 0), pin, std::vector<std::uint8_t>(32, 0xff)};
  // Assigning the field directly bypasses the sorting done by the constructor, so the list is put
  // into the same order by hand.
  std::sort(client.allowed_fingerprints.begin(), client.allowed_fingerprints.end());
  EXPECT_TRUE(tcptest::client_handshake(client, server.port(), "localhost"));

  test::log_capture logs("net.ssl:ERROR");
  // Flips a single bit of one byte while the other 31 bytes still match, so a comparison that
  // looked at part of the digest could pass by mistake.
  pin[7] ^= 1;
  client.allowed_fingerprints = {pin};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(tcptest::client_handshake(client, server.port(), "localhost"));
  // The bound tells a prompt refusal from a handshake that merely ran into a long timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_GE(logs.count(el::Level::Error, "net.ssl", "SSL certificate is not in the allowed list, connection dropped"),
            1u);
}

TEST(ssl_handshake, system_roots_from_ssl_cert_file)
{
  // OpenSSL takes its default root file from this variable, so the test CA stands in for the
  // system roots. It must be set before the client context is created inside client_handshake().
  scoped_env env("SSL_CERT_FILE", tcptest::keys().ca_cert);
  tcptest::tls_server server(server_options());
  const auto client = client_options(ssl_support_t::enabled, ssl_verification_mode_t::system_ca);
  EXPECT_TRUE(tcptest::client_handshake(client, server.port(), "localhost"));
  // The chain is still valid here. The refusal comes from the name, because the server certificate
  // lists localhost alone.
  EXPECT_FALSE(tcptest::client_handshake(client, server.port(), "wrong.example"));

  test::log_capture logs("net.ssl:WARNING");
  // The same wrong name is tolerated under autodetect: the handshake passes and a warning is
  // logged in place of the refusal.
  const auto lenient = client_options(ssl_support_t::autodetect, ssl_verification_mode_t::system_ca);
  EXPECT_TRUE(tcptest::client_handshake(lenient, server.port(), "wrong.example"));
  EXPECT_GE(logs.count(el::Level::Warning, "net.ssl", "SSL peer has not been verified"), 1u);
}

TEST(ssl_handshake, missing_root_bundle_is_no_error)
{
  scoped_env env("SSL_CERT_FILE", "/nonexistent/bundle.pem");
  // OpenSSL looks for roots in a directory as well as in a file, so both are redirected to keep
  // the machine's own roots out of the test.
  scoped_env dir("SSL_CERT_DIR", "/nonexistent");
  tcptest::tls_server server(server_options());
  const auto client = client_options(ssl_support_t::enabled, ssl_verification_mode_t::system_ca);
  // The missing bundle must not make create_context() throw. It shows up later as a failed
  // verification, while mode none, tried next, connects without any roots.
  EXPECT_FALSE(tcptest::client_handshake(client, server.port(), "localhost"));
  const auto none = client_options(ssl_support_t::enabled, ssl_verification_mode_t::none);
  EXPECT_TRUE(tcptest::client_handshake(none, server.port(), "localhost"));
}

TEST(ssl_handshake, client_sends_host_name_even_without_verification)
{
  // The server picks the name up through the standard callback.
  const auto client = client_options(ssl_support_t::enabled, ssl_verification_mode_t::none);
  boost::asio::io_context io;
  auto ctx = client.create_context();
  boost::asio::ssl::stream<boost::asio::ip::tcp::socket> s(io, ctx);
  // No peer is needed: configure() works on an open socket, and the name it stores can be read
  // back before any handshake.
  s.next_layer().open(boost::asio::ip::tcp::v4());
  client.configure(s, stream_base::client, "node.example");
  EXPECT_STREQ(SSL_get_servername(s.native_handle(), TLSEXT_NAMETYPE_host_name), "node.example");
  // The host name is set although the peer goes unchecked, so sending the name must not depend on
  // the verification mode.
  EXPECT_EQ(SSL_get_verify_mode(s.native_handle()), SSL_VERIFY_NONE);
}

TEST(ssl_handshake, silent_peer_times_out_and_closes)
{
  // This peer accepts the connection and sends nothing, so the client waits for an answer to its
  // hello until its own timeout ends the wait.
  tcptest::silent_listener silent;
  const auto client = client_options(ssl_support_t::enabled, ssl_verification_mode_t::none);
  boost::asio::io_context io;
  auto ctx = client.create_context();
  boost::asio::ssl::stream<boost::asio::ip::tcp::socket> s(io, ctx);
  s.next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), silent.port()});
  test::log_capture logs("net.ssl:ERROR");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.handshake(io, s, stream_base::client, {}, "", std::chrono::milliseconds(300)));
  const auto took = std::chrono::steady_clock::now() - start;
  // The lower bound rules out an early failure of another kind, and the upper one shows that the
  // 300 ms limit was obeyed.
  EXPECT_GE(took, std::chrono::milliseconds(300));
  EXPECT_LT(took, std::chrono::seconds(2));
  EXPECT_FALSE(s.next_layer().is_open());
  // The timeout reaches the log as operation_aborted, the error that asio gives to cancelled
  // operations.
  EXPECT_EQ(logs.count(el::Level::Error, "net.ssl",
                       "SSL handshake failed, connection dropped: " +
                           boost::system::error_code(boost::asio::error::operation_aborted).message()),
            1u);
}

TEST(ssl_handshake, loop_stopped_by_another_thread)
{
  tcptest::silent_listener silent;
  const auto client = client_options(ssl_support_t::enabled, ssl_verification_mode_t::none);
  // The loop and the stream sit in unique_ptrs so that the test can choose when each is destroyed
  // after the leftover handlers have run.
  auto io = std::make_unique<boost::asio::io_context>();
  auto ctx = client.create_context();
  auto s = std::make_unique<boost::asio::ssl::stream<boost::asio::ip::tcp::socket>>(*io, ctx);
  s->next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), silent.port()});
  std::thread stopper([&] {
    // The pause lets handshake() get going first. It restarts a stopped loop, as the next test
    // shows, so a stop that came too early could be undone and the call would then wait out its 20
    // seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    io->stop();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.handshake(*io, *s, stream_base::client, {}, "", std::chrono::seconds(20)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // The thread uses io by reference, so it has to finish before the loop is restarted or
  // destroyed.
  stopper.join();
  EXPECT_FALSE(s->next_layer().is_open());
  // Handlers left queued run after the call returned: they find only their
  // own shared state, never the caller's stack.
  io->restart();
  io->poll();
  // The stream goes first because its socket is still registered with the io_context.
  s.reset();
  io.reset();
}

TEST(ssl_handshake, stopped_loop_is_restarted)
{
  tcptest::tls_server server(server_options());
  const auto client = client_options(ssl_support_t::enabled, ssl_verification_mode_t::none);
  boost::asio::io_context io;
  // A stopped io_context returns from run() at once without running handlers, so handshake() has
  // to restart it to make any progress.
  io.stop();
  auto ctx = client.create_context();
  boost::asio::ssl::stream<boost::asio::ip::tcp::socket> s(io, ctx);
  s.next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), server.port()});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(client.handshake(io, s, stream_base::client, {}, "", std::chrono::seconds(10)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  char buf[6];
  // Reads until all six bytes have arrived. The greeting from tls_server proves that the stream
  // carries data after the handshake and not just that the call returned true.
  boost::asio::read(s, boost::asio::buffer(buf));
  EXPECT_EQ(std::string(buf, 6), "hello\n");
}

TEST(ssl_server, openssl_command_versions_and_ciphers)
{
  tcptest::tls_server server(server_options());
  const std::string connect = "openssl s_client -connect 127.0.0.1:" + std::to_string(server.port()) + " ";
  // The empty standard input lets s_client finish after connecting instead of waiting for
  // something to send. Its exit status then tells whether the handshake worked.
  const auto tls12 = tcptest::run(connect + "-tls1_2 </dev/null 2>&1");
  EXPECT_EQ(tls12.status, 0) << tls12.out;
  EXPECT_NE(tls12.out.find("Protocol  : TLSv1.2"), std::string::npos) << tls12.out;
  EXPECT_EQ(tls12.out.find("TLS session ticket"), std::string::npos) << tls12.out;
  const auto tls13 = tcptest::run(connect + "-tls1_3 </dev/null 2>&1");
  EXPECT_EQ(tls13.status, 0) << tls13.out;
  EXPECT_NE(tls13.out.find("TLSv1.3"), std::string::npos) << tls13.out;
  // Security level 0 lets the client itself offer TLS 1.1, so that the refusal is not caused by
  // the client's own policy.
  const auto tls11 = tcptest::run(connect + "-tls1_1 -cipher 'DEFAULT:@SECLEVEL=0' </dev/null 2>&1");
  EXPECT_NE(tls11.status, 0) << tls11.out;
  // Offers a single older suite, so once it is refused there is nothing to fall back on.
  const auto weak = tcptest::run(connect + "-tls1_2 -cipher AES128-SHA </dev/null 2>&1");
  EXPECT_NE(weak.status, 0) << weak.out;
}

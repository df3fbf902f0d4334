// Setting up an HTTPS client (TLS autodetect or enabled) beside a bare
// OpenSSL client context with the same options: generic method, TLS 1.2 at
// least, the cipher list, no session cache, tickets, renegotiation or
// compression, and the system's roots in a store of its own.
#include <benchmark/benchmark.h>

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include "hoxa/net/http_client.h"
#include "paired.h"

namespace
{
using hoxa::net_utils::ssl_options_t;
using hoxa::net_utils::ssl_support_t;

const char k_ciphers[] =
    "ECDHE-ECDSA-CHACHA20-POLY1305-SHA256:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-ECDSA-AES256-GCM-SHA384:"
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-CHACHA20-POLY1305:ECDHE-RSA-AES256-GCM-SHA384:"
    "ECDHE-RSA-AES128-GCM-SHA256";

bool bare_openssl_client_context()
{
  SSL_CTX *ctx = SSL_CTX_new(TLS_method());
  if (!ctx)
    return false;
  SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION);
  SSL_CTX_set_options(ctx, SSL_OP_ALL | SSL_OP_NO_SSLv3 | SSL_OP_NO_TLSv1 | SSL_OP_NO_TLSv1_1);
  SSL_CTX_set_cipher_list(ctx, k_ciphers);
  SSL_CTX_clear_options(ctx, SSL_OP_LEGACY_SERVER_CONNECT);
  SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
  SSL_CTX_set_options(ctx, SSL_OP_NO_TICKET | SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION |
                               SSL_OP_CIPHER_SERVER_PREFERENCE);
  X509_STORE *store = X509_STORE_new();
  if (store)
  {
    X509_STORE_set_default_paths(store);
    SSL_CTX_set_cert_store(ctx, store);
  }
  benchmark::DoNotOptimize(ctx);
  SSL_CTX_free(ctx);
  return store != nullptr;
}

void BM_https_client_setup_vs_openssl(benchmark::State &state)
{
  const auto support = state.range(0) ? ssl_support_t::enabled : ssl_support_t::autodetect;
  hoxa::net_utils::http::http_simple_client client;
  bool ok = true;
  vorn_bench::paired(
      state, 1, [&] { client.set_server("127.0.0.1", "18081", std::nullopt, ssl_options_t{support}); },
      [&] { ok &= bare_openssl_client_context(); });
  if (!ok)
    state.SkipWithError("bare context failed");
}
}  // namespace

// 0: autodetect, 1: enabled.
BENCHMARK(BM_https_client_setup_vs_openssl)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The first subaddress expansion of a new wallet (10,000 keys into the table)
// beside the bare device call for the same keys, and encrypt of 64 MiB beside
// libsodium's ChaCha20 over the same bytes.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sodium.h>

#include "hoxa/net/http_client.h"
#include "wallet/wallet2.h"

namespace
{
// The wallet constructor takes a client factory; this one hands out clients that are only
// constructed, since no benchmark below gives the wallet a node address.
class offline_factory : public hoxa::net_utils::http::http_client_factory
{
public:
  std::unique_ptr<hoxa::net_utils::http::abstract_http_client> create() override
  {
    return std::make_unique<hoxa::net_utils::http::http_simple_client>();
  }
};

// Each call generates a fresh random account. No subaddress account is added here, so the caller
// decides when the first expansion runs.
std::unique_ptr<tools::wallet2> new_wallet()
{
  auto w = std::make_unique<tools::wallet2>(cryptonote::TESTNET, 1, true, std::make_unique<offline_factory>());
  w->get_account().generate();
  return w;
}

void BM_first_expansion(benchmark::State &state)
{
  for (auto _ : state)
  {
    // Wallet construction and key generation stay off the clock, leaving the expansion as the
    // timed work.
    state.PauseTiming();
    auto w = new_wallet();
    state.ResumeTiming();
    w->add_subaddress_account("Primary account");
    benchmark::DoNotOptimize(w->get_num_subaddress_accounts());
    state.PauseTiming();
    // The wallet is destroyed while timing is paused. Left to the end of the scope, freeing it and
    // its table would be charged to the expansion.
    w.reset();
    state.ResumeTiming();
  }
  // 10,000 keys come from 50 major indices times 200 minor ones, the same count as the anchor, so
  // the two item rates compare directly.
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_first_expansion)->Unit(benchmark::kMillisecond);

// Anchor: the same 50 device calls of 200 keys, without the table.
void BM_first_expansion_device_only(benchmark::State &state)
{
  auto w = new_wallet();
  // This reference points into the wallet's account, so w has to outlive the loop.
  const cryptonote::account_keys &keys = w->get_account().get_keys();
  hw::device &hwdev = keys.get_device();
  std::vector<crypto::public_key> out;
  for (auto _ : state)
  {
    for (std::uint32_t major = 0; major < 50; ++major)
    {
      out = hwdev.get_subaddress_spend_public_keys(keys, major, 0, 200);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_first_expansion_device_only)->Unit(benchmark::kMillisecond);

constexpr std::size_t encrypt_size = 64 << 20;

const std::string &plaintext()
{
  static const std::string text(encrypt_size, 'p');
  return text;
}

void BM_encrypt_64MiB(benchmark::State &state)
{
  auto w = new_wallet();
  // The benchmark argument picks the mode: 0 encrypts without authentication, 1 with it.
  const bool authenticated = state.range(0) != 0;
  const crypto::secret_key &key = w->get_account().get_keys().m_view_secret_key;
  for (auto _ : state)
  {
    // encrypt returns a new string on every pass, so its allocation is part of the time, unlike in
    // the anchor with its reused buffer.
    std::string blob = w->encrypt(plaintext(), key, authenticated);
    benchmark::DoNotOptimize(blob.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(encrypt_size));
}
BENCHMARK(BM_encrypt_64MiB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Anchor: the cipher alone on a reused buffer.
void BM_sodium_chacha20_64MiB(benchmark::State &state)
{
  // A repeated sodium_init returns 1, so only a negative result is a failure.
  if (sodium_init() < 0)
  {
    state.SkipWithError("sodium_init failed");
    return;
  }
  std::vector<unsigned char> out(encrypt_size);
  unsigned char key[crypto_stream_chacha20_KEYBYTES] = {1};
  unsigned char nonce[crypto_stream_chacha20_NONCEBYTES] = {2};
  for (auto _ : state)
  {
    crypto_stream_chacha20_xor(out.data(), reinterpret_cast<const unsigned char *>(plaintext().data()), encrypt_size,
                               nonce, key);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(encrypt_size));
}
BENCHMARK(BM_sodium_chacha20_64MiB)->Unit(benchmark::kMillisecond);
} // namespace

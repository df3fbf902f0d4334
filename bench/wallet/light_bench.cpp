// The light-wallet ownership check answered from its cache, beside the same
// question asked fresh (the anchor: derivation, both derived keys, the key
// image). The cached answer should cost well under 1% of the fresh one.
#include <benchmark/benchmark.h>

#include <memory>

#include "hoxa/net/http_client.h"
#include "ringct/rctOps.h"
#include "wallet/wallet2.h"

namespace tools
{
// Link-time seam: only this program defines it.
struct wallet2_light_test_access
{
  static void forget(wallet2 &w) { w.m_key_image_cache.clear(); }
};
} // namespace tools

namespace
{
struct plain_factory : hoxa::net_utils::http::http_client_factory
{
  std::unique_ptr<hoxa::net_utils::http::abstract_http_client> create() override
  {
    return std::make_unique<hoxa::net_utils::http::http_simple_client>();
  }
};

struct fixture
{
  fixture() : wallet(cryptonote::TESTNET, 1, false, std::make_unique<plain_factory>())
  {
    wallet.get_account().generate();
    tx_key = rct::rct2pk(rct::pkGen());
    const rct::key other = rct::pkGen();
    std::memcpy(&image, &other, sizeof(image));
  }
  tools::wallet2 wallet;
  crypto::public_key tx_key{};
  crypto::key_image image{};
};

void ownership_check_fresh(benchmark::State &state)
{
  fixture f;
  for (auto _ : state)
  {
    tools::wallet2_light_test_access::forget(f.wallet);
    benchmark::DoNotOptimize(f.wallet.light_wallet_key_image_is_ours(f.image, f.tx_key, 1));
  }
}
BENCHMARK(ownership_check_fresh);

void ownership_check_cached(benchmark::State &state)
{
  fixture f;
  f.wallet.light_wallet_key_image_is_ours(f.image, f.tx_key, 1);
  for (auto _ : state)
    benchmark::DoNotOptimize(f.wallet.light_wallet_key_image_is_ours(f.image, f.tx_key, 1));
}
BENCHMARK(ownership_check_cached);
} // namespace

// The unlock guard around one operation against the slow hashes it cannot
// avoid: the password key, then the key-stream key for deciphering and again
// for re-enciphering. Everything else should be noise, so the two runs sit
// near a ratio of 1.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "crypto/pow/slow_hash.h"
#include "hoxa/net/http_client.h"
#include "wallet/wallet2.h"

namespace
{
struct plain_factory : hoxa::net_utils::http::http_client_factory
{
  std::unique_ptr<hoxa::net_utils::http::abstract_http_client> create() override
  {
    return std::make_unique<hoxa::net_utils::http::http_simple_client>();
  }
};

void unlock_guard(benchmark::State &state)
{
  tools::wallet2 wallet(cryptonote::TESTNET, 1, false, std::make_unique<plain_factory>());
  wallet.get_account().generate();
  wallet.setup_keys("password");
  const hoxa::wipeable_string password("password");
  for (auto _ : state)
  {
    tools::wallet_keys_unlocker guard(wallet, true, password);
    benchmark::DoNotOptimize(wallet.get_account().get_keys().m_spend_secret_key);
  }
}
BENCHMARK(unlock_guard)->Unit(benchmark::kMillisecond);

void unlock_guard_slow_hashes(benchmark::State &state)
{
  std::array<char, 33> input{};
  std::array<char, 32> out{};
  for (auto _ : state)
  {
    cn_slow_hash("password", 8, out.data(), 0, 0, 0);
    for (int i = 0; i < 2; ++i)
    {
      std::copy(out.begin(), out.end(), input.begin());
      input[32] = 'k';
      cn_slow_hash(input.data(), input.size(), out.data(), 0, 0, 0);
    }
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(unlock_guard_slow_hashes)->Unit(benchmark::kMillisecond);
} // namespace

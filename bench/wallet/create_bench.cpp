// Creating a kdf-1 wallet with files beside the work it cannot avoid: the
// five slow hashes it runs (two password keys, the keys-file stream key, the
// cache and ring keys) and the first 10,000-key subaddress expansion. The
// ratio is creation over that anchor.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>

#include "../paired.h"
#include "crypto/pow/slow_hash.h"
#include "hoxa/net/http_client.h"
#include "wallet/wallet2.h"

namespace
{
class offline_factory : public hoxa::net_utils::http::http_client_factory
{
public:
  std::unique_ptr<hoxa::net_utils::http::abstract_http_client> create() override
  {
    return std::make_unique<hoxa::net_utils::http::http_simple_client>();
  }
};

void BM_create_wallet_vs_slow_hashes_and_expansion(benchmark::State &state)
{
  namespace fs = boost::filesystem;
  const fs::path dir = fs::temp_directory_path() / fs::unique_path("wallet-create-bench-%%%%-%%%%");
  fs::create_directories(dir);
  const std::string path = (dir / "w").string();

  cryptonote::account_base anchor_account;
  anchor_account.generate();
  const cryptonote::account_keys &keys = anchor_account.get_keys();
  hw::device &hwdev = keys.get_device();
  std::vector<crypto::public_key> out;
  out.reserve(200);
  char hash[32];
  const std::string input(33, 'k');

  vorn_bench::paired(
      state, 1,
      [&] {
        boost::system::error_code ec;
        fs::remove_all(dir, ec);
        fs::create_directories(dir);
        tools::wallet2 w(cryptonote::TESTNET, 1, true, std::make_unique<offline_factory>());
        w.set_offline(true);
        // A preset start height keeps the node out of it.
        w.generate(path, "pw", crypto::secret_key(), true);
        benchmark::DoNotOptimize(w.get_num_subaddress_accounts());
      },
      [&] {
        for (int i = 0; i < 5; ++i)
          cn_slow_hash(input.data(), input.size(), hash, 0, 0, 0);
        for (std::uint32_t major = 0; major < 50; ++major)
        {
          out = hwdev.get_subaddress_spend_public_keys(keys, major, 0, 200);
          benchmark::DoNotOptimize(out.data());
        }
      });
  boost::system::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_create_wallet_vs_slow_hashes_and_expansion)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

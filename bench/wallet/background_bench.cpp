// Storing a wallet with 100,000 owned outputs with a custom background
// password, beside the same store with background sync off in the same
// process. The background cache is a second serialise, read-back and write,
// so the ratio should stay near 2.
#include <chrono>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>

#include "hoxa/net/http_client.h"
#include "smoke.h"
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

std::string scratch_dir()
{
  const boost::filesystem::path base =
      boost::filesystem::exists("/dev/shm") ? "/dev/shm" : boost::filesystem::temp_directory_path();
  const boost::filesystem::path dir = base / boost::filesystem::unique_path("wallet-bg-bench-%%%%-%%%%");
  boost::filesystem::create_directories(dir);
  return dir.string();
}

struct bench_wallet
{
  bench_wallet(const std::string &dir, bool background) : name(dir + (background ? "/bg" : "/plain"))
  {
    wallet = std::make_unique<tools::wallet2>(cryptonote::TESTNET, 1, true, std::make_unique<offline_factory>());
    wallet->get_account().generate();
    const hoxa::wipeable_string password("bench");
    wallet->setup_keys(password);
    wallet->init_type(hw::device::TYPE_SOFTWARE);
    wallet->m_transfers.resize(vorn_bench::real_or_smoke<std::size_t>(100000, 1000));
    for (std::size_t i = 0; i < wallet->m_transfers.size(); ++i)
    {
      wallet->m_transfers[i].m_block_height = i + 1;
      wallet->m_transfers[i].m_amount = 1000 + i;
      wallet->m_transfers[i].m_global_output_index = i;
    }
    wallet->prepare_file_names(name);
    wallet->store_keys(wallet->get_keys_file(), password);
    if (background)
      wallet->setup_background_sync(tools::wallet2::BackgroundSyncCustomPassword, password,
                                    hoxa::wipeable_string("background"));
    // The first store touches every page of the files.
    wallet->store();
  }
  std::string name;
  std::unique_ptr<tools::wallet2> wallet;
};

struct pair_of_wallets
{
  pair_of_wallets() : dir(scratch_dir()), plain(dir, false), background(dir, true) {}
  ~pair_of_wallets()
  {
    boost::system::error_code ec;
    boost::filesystem::remove_all(dir, ec);
  }
  std::string dir;
  bench_wallet plain, background;
};

pair_of_wallets &shared()
{
  static pair_of_wallets w;
  return w;
}

double seconds_of(tools::wallet2 &w)
{
  const auto start = std::chrono::steady_clock::now();
  w.store();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Timed: the background store. Counter "ratio": against the plain store.
void BM_store_custom_background(benchmark::State &state)
{
  pair_of_wallets &w = shared();
  double plain = 0, background = 0;
  for (auto _ : state)
  {
    plain += seconds_of(*w.plain.wallet);
    const double t = seconds_of(*w.background.wallet);
    background += t;
    state.SetIterationTime(t);
  }
  state.counters["ratio"] = plain > 0 ? background / plain : 0;
}
BENCHMARK(BM_store_custom_background)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

// The unlock guard around one operation against the slow hashes it cannot
// avoid: the password key, then the key-stream key for deciphering and again
// for re-enciphering. Everything else should be noise, so the two runs sit
// near a ratio of 1.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

#include <boost/filesystem.hpp>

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

namespace
{
// Opening a kdf-1 keys file of an unattended wallet against its slow hashes:
// the password key, the key stream that deciphers the secret keys, the
// password key again for the cache key, and the ring key from the secret
// keys. Reading, parsing and checking the file should be noise beside them.
struct keys_file_on_disk
{
  keys_file_on_disk()
      : dir(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("keys-bench-%%%%-%%%%"))
  {
    boost::filesystem::create_directories(dir);
    tools::wallet2 wallet(cryptonote::TESTNET, 1, true, std::make_unique<plain_factory>());
    wallet.get_account().generate();
    wallet.prepare_file_names((dir / "w").string());
    wallet.setup_keys("password");
    wallet.store_keys(wallet.get_keys_file(), hoxa::wipeable_string("password"));
    keys_file = wallet.get_keys_file();
  }
  ~keys_file_on_disk()
  {
    boost::system::error_code ec;
    boost::filesystem::remove_all(dir, ec);
  }
  boost::filesystem::path dir;
  std::string keys_file;
};

void open_kdf1_wallet(benchmark::State &state)
{
  keys_file_on_disk file;
  const hoxa::wipeable_string password("password");
  for (auto _ : state)
  {
    tools::wallet2 wallet(cryptonote::TESTNET, 1, true, std::make_unique<plain_factory>());
    if (!wallet.load_keys(file.keys_file, password))
      state.SkipWithError("keys file did not open");
    benchmark::DoNotOptimize(wallet.get_account().get_keys().m_view_secret_key);
  }
}
BENCHMARK(open_kdf1_wallet)->Unit(benchmark::kMillisecond);

void open_kdf1_wallet_slow_hashes(benchmark::State &state)
{
  std::array<char, 33> stream_input{};
  std::array<char, 65> secret_input{};
  std::array<char, 32> key{};
  std::array<char, 32> out{};
  for (auto _ : state)
  {
    cn_slow_hash("password", 8, key.data(), 0, 0, 0);
    std::copy(key.begin(), key.end(), stream_input.begin());
    stream_input[32] = 'k';
    cn_slow_hash(stream_input.data(), stream_input.size(), out.data(), 0, 0, 0);
    cn_slow_hash("password", 8, key.data(), 0, 0, 0);
    cn_slow_hash(secret_input.data(), secret_input.size(), out.data(), 0, 0, 0);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(open_kdf1_wallet_slow_hashes)->Unit(benchmark::kMillisecond);
} // namespace

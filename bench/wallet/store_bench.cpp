// Storing and loading the cache of a wallet with 100,000 owned outputs,
// beside the same work done by hand: the body serialised, libsodium's
// ChaCha20 over it and one write (and for loading one read, the decipher
// and the body read back).
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <sodium.h>

#include "hoxa/net/http_client.h"
#include "wallet/wallet2.h"

namespace
{
// Four benchmarks share one static wallet and its scratch directory, created on first use and
// removed at program exit. The wallet runs go through its own store and load calls, and the manual
// ones use a separate anchor file with the same serialised body. Each load benchmark first writes
// the file it reads, so any of the four can run alone. Loading writes into the shared wallet, so
// the body loaded has to be one that this same wallet produced.
class offline_factory : public hoxa::net_utils::http::http_client_factory
{
public:
  std::unique_ptr<hoxa::net_utils::http::abstract_http_client> create() override
  {
    return std::make_unique<hoxa::net_utils::http::http_simple_client>();
  }
};

// Memory-backed when the host has it, so the disk does not drown the work.
std::string scratch_dir()
{
  const boost::filesystem::path base = boost::filesystem::exists("/dev/shm") ? "/dev/shm" : boost::filesystem::temp_directory_path();
  // Each % becomes a random hex digit, so runs at the same time get separate directories.
  const boost::filesystem::path dir = base / boost::filesystem::unique_path("wallet-store-bench-%%%%-%%%%");
  boost::filesystem::create_directories(dir);
  return dir.string();
}

// The directory is initialised before the constructor body, which needs it for the file names.
// Keys and file names must both be set before the first store, which takes no arguments.
struct bench_wallet
{
  bench_wallet() : dir(scratch_dir())
  {
    wallet = std::make_unique<tools::wallet2>(cryptonote::TESTNET, 1, true, std::make_unique<offline_factory>());
    wallet->get_account().generate();
    wallet->setup_keys(hoxa::wipeable_string("bench"));
    wallet->init_type(hw::device::TYPE_SOFTWARE);
    wallet->m_transfers.resize(100000);
    // Heights start at 1, and amounts and global indices differ from one transfer to the next; the
    // remaining fields keep their defaults.
    for (std::size_t i = 0; i < wallet->m_transfers.size(); ++i)
    {
      wallet->m_transfers[i].m_block_height = i + 1;
      wallet->m_transfers[i].m_amount = 1000 + i;
      wallet->m_transfers[i].m_global_output_index = i;
    }
    wallet->prepare_file_names(dir + "/w");
  }
  ~bench_wallet()
  {
    // The error_code overload reports failure through ec, so a failed removal does not throw out
    // of the destructor.
    boost::system::error_code ec;
    boost::filesystem::remove_all(dir, ec);
  }
  std::string dir;
  std::unique_ptr<tools::wallet2> wallet;
};

bench_wallet &shared()
{
  static bench_wallet w;
  return w;
}

void BM_store(benchmark::State &state)
{
  bench_wallet &b = shared();
  for (auto _ : state)
    b.wallet->store();
}
BENCHMARK(BM_store)->Unit(benchmark::kMillisecond);

void BM_store_by_hand(benchmark::State &state)
{
  bench_wallet &b = shared();
  const std::string path = b.dir + "/anchor";
  hoxa::wiped_string body;
  std::string out;
  // Fixed values will do, because the cost of the cipher does not depend on them.
  unsigned char key[32] = {1}, iv[8] = {2};
  for (auto _ : state)
  {
    tools::store_cache_body(*b.wallet, body);
    // Grows the buffer on the first pass; later passes with a body of the same size reuse its
    // storage.
    out.resize(body.size());
    crypto_stream_chacha20_xor(reinterpret_cast<unsigned char *>(&out[0]),
                               reinterpret_cast<const unsigned char *>(body.data()), body.size(), iv, key);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    benchmark::DoNotOptimize(::write(fd, out.data(), out.size()));
    ::close(fd);
  }
}
BENCHMARK(BM_store_by_hand)->Unit(benchmark::kMillisecond);

void BM_load(benchmark::State &state)
{
  bench_wallet &b = shared();
  // Puts a current cache file on disk outside the timing, so this does not depend on BM_store
  // having run.
  b.wallet->store();
  for (auto _ : state)
    b.wallet->load_wallet_cache(true);
}
BENCHMARK(BM_load)->Unit(benchmark::kMillisecond);

void BM_load_by_hand(benchmark::State &state)
{
  bench_wallet &b = shared();
  const std::string path = b.dir + "/anchor";
  hoxa::wiped_string body;
  tools::store_cache_body(*b.wallet, body);
  std::string file(body.size(), '\0');
  // Sized up front, so the loop does not pay for allocating it.
  hoxa::wiped_string plain(body.size(), '\0');
  unsigned char key[32] = {1}, iv[8] = {2};
  // ChaCha20 XORs a key stream over the data, so the same call with the same key and iv both
  // enciphers here and deciphers in the loop.
  crypto_stream_chacha20_xor(reinterpret_cast<unsigned char *>(&file[0]),
                             reinterpret_cast<const unsigned char *>(body.data()), body.size(), iv, key);
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    benchmark::DoNotOptimize(::write(fd, file.data(), file.size()));
    ::close(fd);
  }
  for (auto _ : state)
  {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // The file was written from this same buffer, so its size is exactly what the read asks for.
    benchmark::DoNotOptimize(::read(fd, &file[0], file.size()));
    ::close(fd);
    crypto_stream_chacha20_xor(reinterpret_cast<unsigned char *>(&plain[0]),
                               reinterpret_cast<const unsigned char *>(file.data()), file.size(), iv, key);
    // Parses the deciphered body back into the shared wallet, so the anchor includes rebuilding
    // the transfers as BM_load does.
    benchmark::DoNotOptimize(tools::load_cache_body(plain, *b.wallet));
  }
}
BENCHMARK(BM_load_by_hand)->Unit(benchmark::kMillisecond);
} // namespace

// Batch processing of 1000 blocks of 20 foreign transactions with two
// outputs each, on one compute thread and on all of them, beside the least
// the work needs: one libsodium noclamp point multiplication per transaction
// key spread over the threads, plus one Keccak per output (the view tag).
// Untagged outputs cost a full key check each instead. The scaling run puts
// one thread and 2, 4, 8 or one per allowed core in the same iteration,
// beside the same multiplications run on that many threads at once, and
// notes the load.
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <sodium.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/startup.h"
#include "cores.h"
#include "crypto/hash.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/misc_utils.h"
#include "hoxa/net/http_client.h"
#include "smoke.h"
#include "wallet/wallet2.h"

namespace
{
const std::size_t n_blocks = vorn_bench::real_or_smoke<std::size_t>(1000, 10);
constexpr std::size_t txs_per_block = 20;
constexpr std::size_t outs_per_tx = 2;

class offline_factory : public hoxa::net_utils::http::http_client_factory
{
public:
  std::unique_ptr<hoxa::net_utils::http::abstract_http_client> create() override
  {
    return std::make_unique<hoxa::net_utils::http::http_simple_client>();
  }
};

cryptonote::tx_out foreign_out(bool tagged)
{
  crypto::public_key key;
  crypto::secret_key unused;
  crypto::generate_keys(key, unused);
  cryptonote::tx_out out;
  if (tagged)
  {
    cryptonote::txout_to_tagged_key t;
    t.key = key;
    randombytes_buf(&t.view_tag, sizeof(t.view_tag));
    out.target = t;
  }
  else
  {
    cryptonote::txout_to_key k;
    k.key = key;
    out.target = k;
  }
  return out;
}

cryptonote::transaction foreign_tx(bool tagged, bool miner, std::uint64_t height)
{
  cryptonote::transaction tx;
  tx.version = 2;
  if (miner)
    tx.vin.push_back(cryptonote::txin_gen{height});
  else
  {
    cryptonote::txin_to_key in;
    in.key_offsets = {height, 1, 2};
    randombytes_buf(&in.k_image, sizeof(in.k_image));
    tx.vin.push_back(in);
  }
  for (std::size_t i = 0; i < (miner ? 1 : outs_per_tx); ++i)
    tx.vout.push_back(foreign_out(tagged));
  crypto::public_key tx_pub;
  crypto::secret_key unused;
  crypto::generate_keys(tx_pub, unused);
  cryptonote::add_tx_pub_key_to_extra(tx, tx_pub);
  return tx;
}

struct batch
{
  std::vector<cryptonote::block_complete_entry> blocks;
  std::vector<tools::wallet2::parsed_block> parsed;
  std::size_t outputs = 0;
  std::size_t tx_keys = 0;

  // A batch starts at the wallet's top block (here the zero-id genesis),
  // which is already known.
  explicit batch(bool tagged) : blocks(n_blocks + 1), parsed(n_blocks + 1)
  {
    parsed[0].block.major_version = 1;
    parsed[0].block.miner_tx = foreign_tx(tagged, true, 0);
    parsed[0].o_indices.indices.push_back({{0}});
    for (std::size_t b = 1; b <= n_blocks; ++b)
    {
      const std::uint64_t height = b;
      tools::wallet2::parsed_block &pb = parsed[b];
      pb.block.major_version = 16;
      pb.block.timestamp = 1800000000 + 60 * height;
      pb.block.miner_tx = foreign_tx(tagged, true, height);
      randombytes_buf(&pb.hash, sizeof(pb.hash));
      pb.o_indices.indices.push_back({{height * 100}});
      for (std::size_t t = 0; t < txs_per_block; ++t)
      {
        pb.txes.push_back(foreign_tx(tagged, false, height));
        crypto::hash id;
        randombytes_buf(&id, sizeof(id));
        pb.block.tx_hashes.push_back(id);
        pb.o_indices.indices.push_back({{height * 100 + 2 * t + 1, height * 100 + 2 * t + 2}});
        blocks[b].txs.emplace_back();
      }
      outputs += 1 + txs_per_block * outs_per_tx;
      tx_keys += 1 + txs_per_block;
    }
  }
};

batch &get_batch(bool tagged)
{
  static batch t(true), u(false);
  return tagged ? t : u;
}

std::unique_ptr<tools::wallet2> fresh_wallet()
{
  auto w = std::make_unique<tools::wallet2>(cryptonote::TESTNET, 1, true, std::make_unique<offline_factory>());
  // Every output is foreign; a smoke run skips the subaddress tables.
  if (vorn_bench::smoke_run())
    w->set_subaddress_lookahead(1, 1);
  w->get_account().generate();
  w->get_account().set_createtime(0);
  w->add_subaddress_account("Primary account");
  crypto::hash genesis{};
  w->m_blockchain.push_back(genesis);
  return w;
}

// The least the batch needs: a point multiplication per transaction key,
// spread over the threads, and a Keccak per output. Timed on a sample and
// scaled, right before and right after the batch, so that both see the
// machine alike.
double floor_seconds(const batch &b, unsigned threads, bool tagged)
{
  const std::size_t sample = vorn_bench::real_or_smoke<std::size_t>(2000, 20);
  unsigned char scalar[32], point[32], out[32];
  crypto::public_key p;
  crypto::secret_key s;
  crypto::generate_keys(p, s);
  std::memcpy(scalar, &s, 32);
  scalar[31] &= 0x0f;
  std::memcpy(point, &p, 32);
  unsigned char tag_input[41] = {};
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < sample; ++i)
  {
    benchmark::DoNotOptimize(crypto_scalarmult_ed25519_noclamp(out, scalar, point));
    point[0] ^= out[0] & 1;
  }
  const auto mid = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < sample; ++i)
  {
    crypto::hash h;
    crypto::cn_fast_hash(tag_input, sizeof(tag_input), h);
    tag_input[40] = h.data[0];
  }
  const auto end = std::chrono::steady_clock::now();
  const double mult = std::chrono::duration<double>(mid - start).count() / sample;
  const double keccak = std::chrono::duration<double>(end - mid).count() / sample;
  // An untagged output needs its own multiplication to be checked.
  const std::size_t mults = tagged ? b.tx_keys : b.tx_keys + b.outputs;
  return mults * mult / threads + b.outputs * keccak;
}

// Seconds of one batch and of its floor, measured in a child process: the
// compute pool takes its thread count once, when first used, so every count
// needs a process whose pool has not started yet.
std::pair<double, double> measure(bool tagged, unsigned threads)
{
  batch &b = get_batch(tagged);
  int fds[2];
  if (pipe(fds) != 0)
    return {0, 0};
  const pid_t child = fork();
  if (child == 0)
  {
    close(fds[0]);
    tools::set_max_concurrency(threads);
    double result[2] = {0, 0};
    auto w = fresh_wallet();
    const double floor_before = floor_seconds(b, threads, tagged);
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t added = 0;
    w->process_parsed_blocks(0, b.blocks, b.parsed, added);
    result[0] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (added != n_blocks || !w->m_transfers.empty())
      result[0] = 0;
    result[1] = (floor_before + floor_seconds(b, threads, tagged)) / 2;
    const bool written = write(fds[1], result, sizeof(result)) == static_cast<ssize_t>(sizeof(result));
    _exit(written ? 0 : 1);
  }
  close(fds[1]);
  double result[2] = {0, 0};
  const bool got = child > 0 && read(fds[0], result, sizeof(result)) == static_cast<ssize_t>(sizeof(result));
  close(fds[0]);
  if (child > 0)
    waitpid(child, nullptr, 0);
  return got ? std::make_pair(result[0], result[1]) : std::make_pair(0.0, 0.0);
}

void process_batch(benchmark::State &state, bool tagged)
{
  const unsigned threads =
      state.range(0) ? static_cast<unsigned>(state.range(0)) : hoxa::misc_utils::usable_cores();
  const batch &b = get_batch(tagged);
  double ours = 0, floor = 0;
  for (auto _ : state)
  {
    const auto [t, f] = measure(tagged, threads);
    if (t == 0)
    {
      state.SkipWithError("the batch was not processed as foreign blocks");
      return;
    }
    ours += t;
    floor += f;
    state.SetIterationTime(t);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["threads"] = threads;
  state.counters["outputs_per_s"] = n * b.outputs / ours;
  state.counters["floor_outputs_per_s"] = n * b.outputs / floor;
  state.counters["ratio"] = ours / floor;
}

void BM_process_parsed_blocks_tagged(benchmark::State &state) { process_batch(state, true); }
void BM_process_parsed_blocks_untagged(benchmark::State &state) { process_batch(state, false); }
// 0: one thread per allowed core.
BENCHMARK(BM_process_parsed_blocks_tagged)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_process_parsed_blocks_untagged)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

// Seconds of 2000 libsodium multiplications on each of `threads` threads at
// once: how far the machine itself lets this work scale.
double concurrent_mults_seconds(unsigned threads)
{
  const std::size_t per_thread = vorn_bench::real_or_smoke<std::size_t>(2000, 20);
  const auto work = [per_thread] {
    unsigned char scalar[32], point[32], out[32];
    crypto::public_key p;
    crypto::secret_key s;
    crypto::generate_keys(p, s);
    std::memcpy(scalar, &s, 32);
    scalar[31] &= 0x0f;
    std::memcpy(point, &p, 32);
    for (std::size_t i = 0; i < per_thread; ++i)
    {
      benchmark::DoNotOptimize(crypto_scalarmult_ed25519_noclamp(out, scalar, point));
      point[0] ^= out[0] & 1;
    }
  };
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back(work);
  for (std::thread &t : workers)
    t.join();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 0: one thread per allowed core.
void BM_process_parsed_blocks_scaling(benchmark::State &state)
{
  const unsigned threads = state.range(0) ? static_cast<unsigned>(state.range(0)) : hoxa::misc_utils::usable_cores();
  const batch &b = get_batch(true);
  double one = 0, all = 0, mults_one = 0, mults_all = 0;
  for (auto _ : state)
  {
    const double t1 = measure(true, 1).first;
    const double tn = measure(true, threads).first;
    if (t1 == 0 || tn == 0)
    {
      state.SkipWithError("the batch was not processed as foreign blocks");
      return;
    }
    one += t1;
    all += tn;
    mults_one += concurrent_mults_seconds(1);
    mults_all += concurrent_mults_seconds(threads);
    state.SetIterationTime(t1 + tn);
  }
  const double n = static_cast<double>(state.iterations());
  vorn_bench::note_machine(state, threads);
  state.counters["one_thread_outputs_per_s"] = n * b.outputs / one;
  state.counters["all_threads_outputs_per_s"] = n * b.outputs / all;
  // Throughput on all threads over threads times that of one: 1 is perfect.
  state.counters["per_core"] = one / (all * threads);
  // The same for the multiplications alone (each thread does the same work).
  state.counters["mults_per_core"] = mults_one / mults_all;
  state.counters["gap"] = mults_one / mults_all - one / (all * threads);
}
BENCHMARK(BM_process_parsed_blocks_scaling)
    ->ArgsProduct({vorn_bench::sizes({0, 2, 4, 8})})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(vorn_bench::iterations(2));
} // namespace

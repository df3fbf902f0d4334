#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "blockchain/chain_fixture.h"
#include "cryptonote_basic/hardfork.h"
#include "smoke.h"

using namespace cryptonote;

namespace
{
constexpr std::size_t batch_size = 100;

std::uint64_t chain_length()
{
  const char *text = std::getenv("VORN_SYNC_BENCH_BLOCKS");
  const long long n = text ? std::atoll(text) : 0;
  return n > 0 ? static_cast<std::uint64_t>(n) : vorn_bench::real_or_smoke<std::uint64_t>(10000, 5);
}

// A testnet chain of plain blocks from the builder, the genesis in a store of
// its own that every run copies, and the blocks above it cut into batches.
struct fixture
{
  fixture()
  {
    builder.add_blocks(chain_length(), testnode::throwaway_address());
    cumulative = chaintest::unit_difficulties(builder.height());
    auto store = chaintest::open_store(genesis.path());
    chaintest::write_blocks(*store, builder, 0, 1, cumulative);
    store->close();
    for (std::uint64_t h = 1; h < builder.height(); h += batch_size)
    {
      batches.emplace_back();
      for (std::uint64_t i = h; i < std::min<std::uint64_t>(h + batch_size, builder.height()); ++i)
      {
        block_complete_entry e;
        e.block = builder.block_at(i).blob;
        batches.back().push_back(e);
      }
    }
  }

  void copy_genesis(const std::string &to) const
  {
    for (const auto &entry : std::filesystem::directory_iterator(genesis.path()))
      std::filesystem::copy_file(entry.path(), std::filesystem::path(to) / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
  }

  std::uint64_t next_time = 1600000000;
  testnode::chain_builder builder{TESTNET, [this] { return next_time += 120; }};
  std::vector<difficulty_type> cumulative;
  chaintest::temp_dir genesis;
  std::vector<std::vector<block_complete_entry>> batches;
};

fixture &env()
{
  static fixture f;
  return f;
}

// Every batch framed as the node core frames a peer's: prepare, each block
// through the block entry, cleanup. False when a block did not go in.
bool sync_through_batches(const fixture &f, chaintest::node &n)
{
  for (const std::vector<block_complete_entry> &batch : f.batches)
  {
    std::vector<block> parsed;
    const bool prepared = n.chain.prepare_handle_incoming_blocks(batch, parsed);
    bool added = prepared && parsed.size() == batch.size();
    for (std::size_t i = 0; added && i < parsed.size(); ++i)
    {
      block_verification_context bvc{};
      n.chain.add_new_block(parsed[i], bvc);
      added = bvc.m_added_to_main_chain;
    }
    if (!n.chain.cleanup_handle_incoming_blocks() || !added)
      return false;
  }
  return true;
}

// Raw store writes of the same blocks in store batches of the same size.
void raw_store_writes(const fixture &f, const std::string &dir)
{
  auto store = chaintest::open_store(dir);
  HardFork hf(*store, 1, 0);
  std::int64_t position = 1;
  for (const auto &fork : f.builder.fork_table())
    hf.add_fork(fork.first, fork.second, 0, position++);
  hf.init();
  store->set_hard_fork(&hf);
  std::uint64_t coins = store->get_block_already_generated_coins(0);
  for (std::uint64_t h = 1; h < f.builder.height(); h += batch_size)
  {
    store->batch_start(batch_size, 0);
    for (std::uint64_t i = h; i < std::min<std::uint64_t>(h + batch_size, f.builder.height()); ++i)
    {
      const testnode::chain_block &b = f.builder.block_at(i);
      coins += get_outs_money_amount(b.blk.miner_tx);
      store->add_block(std::make_pair(b.blk, b.blob), b.weight, b.weight, f.cumulative.at(i), coins, {});
    }
    store->batch_stop();
  }
  store->set_hard_fork(nullptr);
  store->close();
}

// The sync with the given number of proof-of-work jobs beside the raw writes,
// each into a fresh copy of the genesis store. The chain object runs at fixed
// difficulty 1 and leaves syncing to the store, as the raw writes do.
void sync(benchmark::State &state)
{
  const fixture &f = env();
  const auto jobs = static_cast<std::uint64_t>(state.range(0));
  double total_ours = 0, total_anchor = 0;
  for (auto _ : state)
  {
    chaintest::temp_dir ours_dir, anchor_dir;
    f.copy_genesis(ours_dir.path());
    f.copy_genesis(anchor_dir.path());
    chaintest::node n(ours_dir.path());
    if (!n.start(TESTNET, nullptr, 1))
    {
      state.SkipWithError("the chain object did not start");
      return;
    }
    n.chain.set_user_options(jobs, true, 1, db_nosync, false);

    const auto a = std::chrono::steady_clock::now();
    const bool synced = sync_through_batches(f, n);
    const auto b = std::chrono::steady_clock::now();
    raw_store_writes(f, anchor_dir.path());
    const auto c = std::chrono::steady_clock::now();
    if (!synced || n.chain.get_current_blockchain_height() != f.builder.height())
    {
      state.SkipWithError("a block did not go in");
      return;
    }
    const double t_ours = std::chrono::duration<double>(b - a).count();
    total_ours += t_ours;
    total_anchor += std::chrono::duration<double>(c - b).count();
    state.SetIterationTime(t_ours);
  }
  const double blocks = static_cast<double>(state.iterations()) * static_cast<double>(f.builder.height() - 1);
  state.counters["ratio"] = total_anchor > 0 ? total_ours / total_anchor : 0;
  state.counters["ours_us_per_block"] = blocks > 0 ? total_ours * 1e6 / blocks : 0;
  state.counters["anchor_us_per_block"] = blocks > 0 ? total_anchor * 1e6 / blocks : 0;
}
} // namespace

BENCHMARK(sync)->Arg(1)->Arg(2)->Arg(4)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

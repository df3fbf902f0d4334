#include <benchmark/benchmark.h>

#include <boost/filesystem.hpp>
#include <chrono>
#include <memory>
#include <vector>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "blockchain_reward/plain_chain.h"
#include "cryptonote_basic/difficulty.h"
#include "cryptonote_core/blockchain/blockchain.h"
#include "cryptonote_core/tx_pool/tx_pool.h"
#include "smoke.h"

using namespace cryptonote;

namespace
{
const std::uint64_t block_count = vorn_bench::real_or_smoke<std::uint64_t>(100000, 2000);
constexpr std::uint64_t window = 735;

// One store and one testnet chain object over it for the whole run; the top
// block is kept so that the benchmarks can take it off and put it back.
struct fixture
{
  fixture()
  {
    dir = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("difficulty-bench-%%%%%%%%");
    boost::filesystem::create_directories(dir);
    {
      BlockchainLMDB store;
      store.open(dir.string(), db_open_fastest);
      cumulative = plainchain::write(store, block_count);
      top = store.get_top_block();
      top_coins = store.get_block_already_generated_coins(block_count - 1);
      store.close();
    }
    auto *store = new BlockchainLMDB;
    store->open(dir.string(), db_open_fastest);
    if (!chain.init(store, TESTNET))
      throw std::runtime_error("chain object not started");
    // As on a node, blocks have come in through an incoming batch since the
    // start: its cleanup lets the kept window move on block by block.
    chain.prepare_handle_incoming_block_no_preprocess(0);
    chain.cleanup_handle_incoming_blocks();
  }
  ~fixture()
  {
    chain.deinit();
    boost::system::error_code ec;
    boost::filesystem::remove_all(dir, ec);
  }

  BlockchainDB &db() { return chain.get_db(); }
  void pop()
  {
    block b;
    std::vector<transaction> txs;
    db().pop_block(b, txs);
  }
  void push()
  {
    db().block_wtxn_start();
    db().add_block({top, block_to_blob(top)}, 200, 200, cumulative.back(), top_coins, {});
    db().block_wtxn_stop();
  }

  // The reads and the algorithm run of a window rebuilt from the store.
  difficulty_type rebuilt_by_hand(std::uint64_t height)
  {
    std::vector<std::uint64_t> timestamps;
    std::vector<difficulty_type> difficulties;
    timestamps.reserve(window);
    difficulties.reserve(window);
    for (std::uint64_t h = height - window; h < height; ++h)
    {
      timestamps.push_back(db().get_block_timestamp(h));
      difficulties.push_back(db().get_block_cumulative_difficulty(h));
    }
    return next_difficulty(std::move(timestamps), std::move(difficulties), 60);
  }

  // One block appended to a kept window: two reads, the window moved on by
  // one, and the algorithm run.
  difficulty_type incremental_by_hand(std::uint64_t height)
  {
    std::vector<std::uint64_t> timestamps = kept_timestamps;
    std::vector<difficulty_type> difficulties = kept_difficulties;
    timestamps.push_back(db().get_block_timestamp(height - 1));
    difficulties.push_back(db().get_block_cumulative_difficulty(height - 1));
    timestamps.erase(timestamps.begin());
    difficulties.erase(difficulties.begin());
    return next_difficulty(std::move(timestamps), std::move(difficulties), 60);
  }

  boost::filesystem::path dir;
  std::vector<difficulty_type> cumulative;
  block top;
  std::uint64_t top_coins = 0;
  std::vector<std::uint64_t> kept_timestamps;
  std::vector<difficulty_type> kept_difficulties;
  tx_memory_pool pool{chain};
  Blockchain chain{pool};
};

fixture &env()
{
  static fixture f;
  return f;
}

// Like vorn_bench::paired, with an untimed step before each turn that moves
// the chain to where the next query starts.
template <class Setup, class Ours, class Anchor>
void paired_after(benchmark::State &state, Setup &&setup, Ours &&ours, Anchor &&anchor)
{
  using clock = std::chrono::steady_clock;
  double total_ours = 0, total_anchor = 0;
  for (auto _ : state)
  {
    setup();
    const auto a = clock::now();
    benchmark::DoNotOptimize(ours());
    const auto b = clock::now();
    benchmark::DoNotOptimize(anchor());
    const auto c = clock::now();
    const double t_ours = std::chrono::duration<double>(b - a).count();
    total_ours += t_ours;
    total_anchor += std::chrono::duration<double>(c - b).count();
    state.SetIterationTime(t_ours);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ratio"] = total_anchor > 0 ? total_ours / total_anchor : 0;
  state.counters["ours_ns"] = n > 0 ? total_ours * 1e9 / n : 0;
  state.counters["anchor_ns"] = n > 0 ? total_anchor * 1e9 / n : 0;
}

// The same tip asked again: one tip read and one comparison, beside the tip
// read alone.
void cached(benchmark::State &state)
{
  fixture &f = env();
  f.chain.get_difficulty_for_next_block();
  paired_after(
      state, [] {}, [&] { return f.chain.get_difficulty_for_next_block(); },
      [&] { return f.db().top_block_hash(); });
}

// The chain grew by one block since the last query, beside the work of
// moving a kept window on by one block.
void incremental(benchmark::State &state)
{
  fixture &f = env();
  paired_after(
      state,
      [&] {
        f.pop();
        f.chain.get_difficulty_for_next_block();
        f.kept_timestamps.clear();
        f.kept_difficulties.clear();
        for (std::uint64_t h = block_count - 1 - window; h < block_count - 1; ++h)
        {
          f.kept_timestamps.push_back(f.db().get_block_timestamp(h));
          f.kept_difficulties.push_back(f.db().get_block_cumulative_difficulty(h));
        }
        f.push();
      },
      [&] { return f.chain.get_difficulty_for_next_block(); }, [&] { return f.incremental_by_hand(block_count); });
}

// The chain lost its top block since the last query: the window is read
// anew, beside the same reads and run by hand.
void rebuilt(benchmark::State &state)
{
  fixture &f = env();
  paired_after(
      state,
      [&] {
        if (f.chain.get_current_blockchain_height() < block_count)
          f.push();
        f.chain.get_difficulty_for_next_block();
        f.pop();
      },
      [&] { return f.chain.get_difficulty_for_next_block(); }, [&] { return f.rebuilt_by_hand(block_count - 1); });
  if (f.chain.get_current_blockchain_height() < block_count)
    f.push();
}
} // namespace

BENCHMARK(cached)->UseManualTime();
BENCHMARK(incremental)->UseManualTime();
BENCHMARK(rebuilt)->UseManualTime();

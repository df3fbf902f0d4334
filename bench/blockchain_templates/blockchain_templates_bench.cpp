/*
 * Times block template creation on one shared chain object, once where the request repeats and
 * once where the nonce changes every time. The first call to get() generates a miner key, writes a
 * built chain into a temporary store and starts a node on it, so neither benchmark times that
 * set-up. Both then go through build(), which throws if no template comes back.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "blockchain/chain_fixture.h"
#include "cryptonote_basic/account.h"

namespace
{
using namespace cryptonote;

// One testnet chain of 70 blocks and its chain object for the whole program.
struct bench_chain
{
  static bench_chain &get()
  {
    static bench_chain chain;
    return chain;
  }

  void build(const blobdata &nonce)
  {
    block b;
    difficulty_type difficulty = 0;
    std::uint64_t height = 0, reward = 0, seed_height = 0;
    crypto::hash seed_hash{};
    if (!node->chain.create_block_template(b, miner.get_keys().m_account_address, difficulty, height, reward, nonce,
                                           seed_height, seed_hash))
      throw std::runtime_error("no template");
    benchmark::DoNotOptimize(b.timestamp);
  }

  // Declared before the node so that it is destroyed after it: the node's store lives in this
  // directory.
  chaintest::temp_dir dir;
  account_base miner;
  std::unique_ptr<chaintest::node> node;

private:
  bench_chain()
  {
    miner.generate();
    std::uint64_t next_time = 1600000000;
    testnode::chain_builder builder(TESTNET, [&next_time] { return next_time += 120; });
    builder.add_blocks(70, miner.get_keys().m_account_address);
    {
      const auto store = chaintest::open_store(dir.path());
      chaintest::write_blocks(*store, builder, 0, builder.height(), chaintest::unit_difficulties(builder.height()));
      // The store is closed before the node opens the same directory.
      store->close();
    }
    node = std::make_unique<chaintest::node>(dir.path());
    if (!node->start(TESTNET) || !node->pool.init())
      throw std::runtime_error("the chain did not start");
  }
};

// The same miner and nonce again: the cache answers.
void template_hit(benchmark::State &state)
{
  bench_chain &chain = bench_chain::get();
  // This untimed request fills the cache, so the first timed one already repeats it.
  chain.build("nonce");
  for (auto _ : state)
    chain.build("nonce");
}
BENCHMARK(template_hit);

// Two nonces in turn: every request misses and builds the block anew.
void template_miss(benchmark::State &state)
{
  bench_chain &chain = bench_chain::get();
  const blobdata nonces[2] = {"nonce-a", "nonce-b"};
  std::size_t i = 0;
  // The low bit of i picks 0, 1, 0, 1, so no request carries the nonce of the one before it.
  for (auto _ : state)
    chain.build(nonces[i++ & 1]);
}
BENCHMARK(template_miss);
} // namespace

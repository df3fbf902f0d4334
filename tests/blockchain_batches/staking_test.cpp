#include <filesystem>
#include <memory>
#include <stdexcept>

#include "blockchain_batches/batches_fixture.h"
#include "cryptonote_core/staking/twem_native_chain_writer.h"
#include "dns/log_capture.h"

namespace
{
using namespace cryptonote;

// The fake chain with version 17 from block 61 (written by the native
// writer): a deposit and a plain transfer of alice's, and a claim of the
// deposit's stake, none of them in the store.
struct staking_env
{
  static staking_env &get()
  {
    static staking_env env;
    return env;
  }

  static constexpr std::pair<std::uint8_t, std::uint64_t> schedule[] = {{1, 0}, {16, 1}, {17, 61}, {0, 0}};
  testnode::chain_builder builder{FAKECHAIN};
  account_base alice;
  transaction deposit, transfer, claim;
  chaintest::temp_dir dir;

private:
  staking_env()
  {
    builder.set_fork_table({{1, 0}, {16, 1}, {17, 61}});
    alice.generate();
    builder.add_blocks(2, alice.get_keys().m_account_address);
    builder.add_blocks(59, testnode::throwaway_address());
    {
      const auto store = chaintest::open_store(dir.path());
      chaintest::write_blocks(*store, builder, 0, 61, chaintest::unit_difficulties(62));
      const testnode::chain_block &b = builder.block_at(61);
      twem_staking::native_chain_writer::store(*store, FAKECHAIN, b.blk, {}, b.weight, b.weight, b.weight, 62);
      store->close();
    }
    deposit = builder.stake(alice.get_keys(), {1, 0, 0}, 1000000000, 30, 1000000).tx;
    const std::uint64_t two = builder.block_at(2).blk.miner_tx.vout[0].amount;
    transfer = builder
                   .transfer(alice.get_keys(), 2, 0,
                             {testnode::to(testnode::throwaway_address(), two / 2),
                              testnode::to(alice.get_keys().m_account_address, two / 2 - two / 100)},
                             alice.get_keys().m_account_address)
                   .tx;
    builder.add_block(testnode::throwaway_address(), {deposit});
    for (std::size_t out = 0; out < deposit.vout.size(); ++out)
      if (std::holds_alternative<txout_to_stake>(deposit.vout[out].target))
        claim = builder.withdraw(alice.get_keys(), {62, 1, out}, 0, 1000000).tx;
    if (claim.vin.empty())
      throw std::runtime_error("the deposit holds no stake");
  }
};

// A pool and chain over a copy of the staking store, started in the given
// staking test mode.
struct staking_node
{
  explicit staking_node(std::uint32_t mode)
  {
    const staking_env &env = staking_env::get();
    for (const auto &entry : std::filesystem::directory_iterator(env.dir.path()))
      std::filesystem::copy_file(entry.path(), std::filesystem::path(dir.path()) / entry.path().filename());
    opts.hard_forks = staking_env::schedule;
    opts.twem_test_mode = mode;
    store = new batchtest::counting_store;
    store->open(dir.path(), db_open_fast);
    if (!chain.init(store, FAKECHAIN, false, &opts))
      throw std::runtime_error("the chain object did not start");
    if (!pool.init(0, false))
      throw std::runtime_error("the pool did not start");
  }
  ~staking_node() { chain.deinit(); }

  chaintest::temp_dir dir;
  test_options opts;
  batchtest::counting_store *store = nullptr;
  tx_memory_pool pool{chain};
  Blockchain chain{pool};
};

block_complete_entry entry_with(const std::vector<const transaction *> &txs)
{
  block_complete_entry e = batchtest::entry_of(staking_env::get().builder.block_at(62));
  e.txs.clear();
  for (const transaction *tx : txs)
    e.txs.push_back({tx_to_blob(*tx), crypto::null_hash});
  return e;
}

// With the branch rules on, staking transactions get no ring members read
// (a claim's inputs are no rings at all) while a plain transfer beside them
// keeps its own; with them off, the claim's input stops the preparation.
TEST(staking_batch, staking_transactions_are_left_out_of_the_scan)
{
  const staking_env &env = staking_env::get();
  staking_node n(3);
  struct batch
  {
    std::vector<const transaction *> txs;
    int bulk_reads;
  };
  const batch batches[] = {{{&env.deposit, &env.claim}, 0}, {{&env.deposit, &env.transfer, &env.claim}, 1}};
  for (const batch &b : batches)
  {
    n.store->bulk_reads = 0;
    std::vector<block> parsed;
    EXPECT_TRUE(n.chain.prepare_handle_incoming_blocks({entry_with(b.txs)}, parsed));
    EXPECT_EQ(1u, parsed.size());
    EXPECT_EQ(b.bulk_reads, n.store->bulk_reads.load());
    n.chain.cleanup_handle_incoming_blocks();
  }

  staking_node plain(0);
  std::vector<block> parsed;
  EXPECT_THROW(plain.chain.prepare_handle_incoming_blocks({entry_with({&env.deposit, &env.claim})}, parsed),
               std::bad_variant_access);
  plain.chain.cleanup_handle_incoming_blocks();
}

// A refused block of a batch on the staking branch discards the batch: the
// cleanup reports it and the chain's state is read again from the store.
TEST(staking_batch, a_refused_block_rolls_the_batch_back)
{
  const staking_env &env = staking_env::get();
  staking_node n(3);
  const std::uint64_t limit = n.chain.get_current_cumulative_block_weight_limit();
  const block_complete_entry e = entry_with({&env.deposit});
  std::vector<block> parsed;
  ASSERT_TRUE(n.chain.prepare_handle_incoming_blocks({e}, parsed));
  block_verification_context bvc{};
  pool_supplement s = batchtest::supplement_of(e);
  EXPECT_FALSE(n.chain.add_new_block(parsed.at(0), bvc, s));
  EXPECT_TRUE(bvc.m_verification_failed);
  dnstest::log_capture log;
  EXPECT_FALSE(n.chain.cleanup_handle_incoming_blocks());
  const std::string text = log.text();
  EXPECT_EQ(std::string::npos, text.find("Failed to restore offline TWEM chain state")) << text;
  EXPECT_EQ(62u, n.chain.get_current_blockchain_height());
  EXPECT_EQ(env.builder.block_at(61).id, n.chain.get_tail_id());
  EXPECT_EQ(17, n.chain.get_hard_fork()->get_current_version());
  EXPECT_EQ(limit, n.chain.get_current_cumulative_block_weight_limit());
  auto pool_taken = batchtest::lock_elsewhere(n.pool);
  EXPECT_TRUE(batchtest::done_within(pool_taken, 5000));
}
} // namespace

// Incoming batches over a testnet chain at fixed difficulty 1: blocks from the
// chain builder framed as the node core frames a peer's batch, a store that
// counts its syncs and fails a block write on demand, and a record of every
// proof-of-work hash the chain object asks for.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "blockchain/chain_env.h"
#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/tx_pool/tx_pool.h"

namespace batchtest
{
// Blocks 0-199 of testnet. Blocks 1 and 2 pay alice; `first` (block 130)
// spends block 1's output with change to her, `pooled` (block 132) spends
// block 2's; `second` (block 180) spends the change of `first`, whose output
// is the newest member of its ring. The store holds blocks below `base`.
struct batch_env
{
  static batch_env &get();

  std::uint64_t next_time = 1600000000;
  testnode::chain_builder builder{cryptonote::TESTNET, [this] { return next_time += 120; }};
  cryptonote::account_base alice;
  cryptonote::transaction first, pooled, second;
  static constexpr std::uint64_t base = 130;
  static constexpr std::uint64_t first_height = 130;
  static constexpr std::uint64_t pooled_height = 132;
  static constexpr std::uint64_t second_height = 180;
  static constexpr std::uint64_t top = 200;
  chaintest::temp_dir dir;

  void copy_to(const std::string &to) const;

private:
  batch_env();
};

// The store under the chain object: syncs counted, bulk output reads
// counted, and one block write that fails when armed.
class counting_store : public chaintest::lmdb_store
{
public:
  std::atomic<int> syncs{0};
  std::atomic<int> bulk_reads{0};
  // Block writes, counted from 0 after arming, of which this one throws; -1 for none.
  std::atomic<int> fail_add{-1};

  void sync() override;
  std::uint64_t add_block(const std::pair<cryptonote::block, cryptonote::blobdata> &blk, std::size_t block_weight,
                          std::uint64_t long_term_block_weight, const cryptonote::difficulty_type &cumulative_difficulty,
                          const std::uint64_t &coins_generated,
                          const std::vector<std::pair<cryptonote::transaction, cryptonote::blobdata>> &txs) override;
  void get_output_key(const hoxa::span<const std::uint64_t> &amounts, const std::vector<std::uint64_t> &offsets,
                      std::vector<cryptonote::output_data_t> &outputs, bool allow_partial = false) const override;
};

// A pool and chain over a copy of the env's store, on testnet at fixed
// difficulty 1.
struct node
{
  node();
  ~node() { chain.deinit(); }

  // The outcome of one frame: prepare, every block through the block entry,
  // cleanup.
  struct frame
  {
    bool prepared = false;
    std::vector<cryptonote::block> parsed;
    std::vector<cryptonote::block_verification_context> bvcs;
    bool cleaned = false;
  };
  // Blocks [from, to) of the builder as one batch.
  frame run(std::uint64_t from, std::uint64_t to, bool force_sync = false);
  frame run(const std::vector<const testnode::chain_block *> &blocks, bool force_sync = false);

  void put_in_pool(const cryptonote::transaction &tx);
  bool in_pool(const cryptonote::transaction &tx) const;
  // The pool's in-memory weight against the sum of its rows.
  std::uint64_t row_weight() const;

  chaintest::temp_dir dir;
  counting_store *store = nullptr;
  cryptonote::tx_memory_pool pool{chain};
  cryptonote::Blockchain chain{pool};
};

cryptonote::block_complete_entry entry_of(const testnode::chain_block &b);
std::vector<cryptonote::block_complete_entry> entries_of(const std::vector<const testnode::chain_block *> &blocks);
std::vector<const testnode::chain_block *> range(std::uint64_t from, std::uint64_t to);
cryptonote::pool_supplement supplement_of(const cryptonote::block_complete_entry &e);

// Another thread taking the lock and letting it go; the future is ready once
// it had it.
std::future<void> lock_elsewhere(const cryptonote::tx_memory_pool &pool);
std::future<void> lock_elsewhere(cryptonote::Blockchain &chain);
bool done_within(std::future<void> &f, int ms);

// Every proof-of-work hash asked for by block and height, and whether the
// chain's pending-id lookup named the block and its parent at that moment.
struct longhash_call
{
  crypto::hash id{};
  std::uint64_t height = 0;
  bool served = false;
  bool parent_served = false;
};
std::vector<longhash_call> longhash_calls();
void clear_longhash_calls();
} // namespace batchtest

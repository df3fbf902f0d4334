// Chains grown through the chain object's block entry: a testnet builder
// chain with a spend in it, transactions outside it, and a store whose reads
// and pops fail when a test asks.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "blockchain/chain_env.h"
#include "cryptonote_basic/cryptonote_format_utils.h"

namespace accepttest
{
// Blocks 0-135 of testnet: blocks 1 and 2 pay alice, block 130 holds her
// spend of block 1's output. Outside the chain: a spend of block 2's output
// and a second spend of block 1's. All three draw their rings at height 70.
struct accept_env
{
  static accept_env &get();

  std::uint64_t next_time = 1600000000;
  testnode::chain_builder builder{cryptonote::TESTNET, [this] { return next_time += 120; }};
  cryptonote::account_base alice;
  cryptonote::transaction spend;     // in block 130
  cryptonote::transaction fresh;     // spends block 2's output; in no block
  cryptonote::transaction respend;   // spends block 1's output again
  static constexpr std::uint64_t ring_height = 70;
  static constexpr std::uint64_t spend_height = 130;
  static constexpr std::uint64_t top = 136; // blocks in the builder

  // The block after the top of the builder's chain holding the given transactions.
  testnode::chain_block next_block(const std::vector<cryptonote::transaction> &txs) const;

private:
  accept_env();
};

// A store whose key-image reads and pops fail on demand.
class faulty_store : public chaintest::lmdb_store
{
public:
  // Key-image reads that fail before they work again.
  mutable std::atomic<int> key_image_failures{0};
  // The pop, counted from 0 after arming, that fails; -1 for none.
  int fail_pop = -1;
  // Throw what derives from no standard exception.
  bool foreign_exception = false;

  bool has_key_image(const crypto::key_image &img) const override;
  void pop_block(cryptonote::block &blk, std::vector<cryptonote::transaction> &txs) override;

private:
  int pops = 0;
};

// A pool and chain over a faulty store in a scratch directory.
struct node
{
  node();
  ~node() { chain.deinit(); }
  // An empty store gets its genesis block from init.
  bool start(cryptonote::network_type nettype = cryptonote::TESTNET, const cryptonote::test_options *opts = nullptr,
             cryptonote::difficulty_type fixed_difficulty = 1);
  // Builder blocks from the chain's height up to (not including) `to`, each
  // with its transactions in the supplement.
  void grow(const testnode::chain_builder &from, std::uint64_t to);
  bool add(const testnode::chain_block &b, cryptonote::block_verification_context &bvc);
  // add_new_block inside a store batch of its own, under the pool and chain
  // locks, as the node core adds a block.
  bool add_block(const cryptonote::block &b, cryptonote::block_verification_context &bvc,
                 cryptonote::pool_supplement &s);
  bool add_block(const cryptonote::block &b, cryptonote::block_verification_context &bvc);
  // A pool row the way admission stores one, the indexes rebuilt.
  void put_in_pool(const cryptonote::transaction &tx);
  bool in_pool(const cryptonote::transaction &tx) const;
  // The pool's in-memory weight against the sum of its rows.
  std::uint64_t row_weight() const;

  chaintest::temp_dir dir;
  faulty_store *store = nullptr; // the chain's once started
  cryptonote::tx_memory_pool pool{chain};
  cryptonote::Blockchain chain{pool};
};

cryptonote::pool_supplement supplement_of(const testnode::chain_block &b);

// A store holding all of the builder's blocks, grown through the block entry
// once per program, copied into the given directory.
void copy_grown(const std::string &to);

// mdb_dump of the named tables of a store, one after another.
std::string dump_tables(const std::string &dir, const std::vector<std::string> &tables);
} // namespace accepttest

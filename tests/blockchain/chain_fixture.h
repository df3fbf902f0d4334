// Chain objects over temporary LMDB stores, filled with real blocks and
// transactions from the test node's chain builder through the store's own
// writers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "common/scratch_dir.h"
#include "cryptonote_core/blockchain/blockchain.h"
#include "cryptonote_core/tx_pool/tx_pool.h"
#include "support/chain_builder.h"

namespace chaintest
{
using temp_dir = test::scratch_dir;

using lmdb_store = cryptonote::BlockchainLMDB;

std::unique_ptr<lmdb_store> open_store(const std::string &dir);

// Writes blocks [from, to) of the builder with the given cumulative
// difficulties (one per block of the builder, from height 0), under a
// hard-fork tracker of the builder's network.
void write_blocks(cryptonote::BlockchainDB &db, const testnode::chain_builder &chain, std::uint64_t from,
                  std::uint64_t to, const std::vector<cryptonote::difficulty_type> &cumulative);
// Cumulative difficulties of one per block.
std::vector<cryptonote::difficulty_type> unit_difficulties(std::size_t count);

// Stores the transaction as a pool row of the chain's store, as a relayed
// one; false when the row was not committed.
bool store_pool_row(cryptonote::Blockchain &chain, const cryptonote::transaction &tx);
// The summed weight of the pool rows in the chain's store.
std::uint64_t pool_row_weight(const cryptonote::Blockchain &chain);

// A transfer of the miner output at `height`, which pays `from`: `away` to
// an address nobody holds, `back` to `from` itself, the rest the fee.
cryptonote::transaction pay_away(const testnode::chain_builder &chain, const cryptonote::account_keys &from,
                                 std::uint64_t height, std::uint64_t away, std::uint64_t back);

// A pool and a chain object over a store of the builder's blocks.
struct node
{
  explicit node(const std::string &dir) : dir(dir) {}
  ~node()
  {
    chain.deinit();
  }
  // Opens the store and runs init; the store is written first when given.
  bool start(cryptonote::network_type nettype, const cryptonote::test_options *opts = nullptr,
             cryptonote::difficulty_type fixed_difficulty = 0, bool offline = false);

  std::string dir;
  cryptonote::tx_memory_pool pool{chain};
  cryptonote::Blockchain chain{pool};
};
} // namespace chaintest

/*
 * Fills LMDB stores with a builder's blocks and starts chain objects over them. write_blocks goes
 * straight to the database, with difficulties chosen by the caller, so a test can store values
 * that the chain itself would not have computed. node::start then opens such a directory and
 * passes the store to the chain. The pool helpers write and sum rows in the chain's own store.
 */
#include "blockchain/chain_fixture.h"

#include <boost/filesystem.hpp>
#include <filesystem>
#include <stdexcept>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/hardfork.h"
#include "hardforks/hardforks.h"

namespace chaintest
{
std::unique_ptr<lmdb_store> open_store(const std::string &dir)
{
  auto store = std::make_unique<lmdb_store>();
  store->open(dir, cryptonote::db_open_fast);
  return store;
}

bool store_pool_row(cryptonote::Blockchain &chain, const cryptonote::transaction &tx)
{
  cryptonote::txpool_tx_meta_t meta{};
  const cryptonote::blobdata blob = cryptonote::tx_to_blob(tx);
  // The weight is computed from the size of the same blob that is stored below.
  meta.weight = cryptonote::get_transaction_weight(tx, blob.size());
  meta.fee = cryptonote::get_tx_fee(tx);
  meta.received_time = 1000;
  meta.set_relay_method(cryptonote::relay_method::broadcast);
  cryptonote::LockedTXN txn(chain.get_db());
  chain.add_txpool_tx(cryptonote::get_transaction_hash(tx), blob, meta);
  // The row counts as stored only once the commit succeeds, so its result is the answer.
  return txn.commit();
}

std::uint64_t pool_row_weight(const cryptonote::Blockchain &chain)
{
  std::uint64_t sum = 0;
  chain.for_all_txpool_txes(
      [&](const crypto::hash &, const cryptonote::txpool_tx_meta_t &meta, const cryptonote::blobdata_ref *) {
        sum += meta.weight;
        // True keeps the iteration going; false would end the sum early.
        return true;
      },
      false, cryptonote::relay_category::all);
  return sum;
}

cryptonote::transaction pay_away(const testnode::chain_builder &chain, const cryptonote::account_keys &from,
                                 std::uint64_t height, std::uint64_t away, std::uint64_t back)
{
  const cryptonote::account_public_address &self = from.m_account_address;
  return chain.transfer(from, height, 0, {testnode::to(testnode::throwaway_address(), away), testnode::to(self, back)},
                        self)
      .tx;
}

std::vector<cryptonote::difficulty_type> unit_difficulties(std::size_t count)
{
  std::vector<cryptonote::difficulty_type> out;
  // Height h gets h + 1, so a count of 3 gives 1, 2, 3.
  for (std::size_t h = 0; h < count; ++h)
    out.push_back(h + 1);
  return out;
}

void write_blocks(cryptonote::BlockchainDB &db, const testnode::chain_builder &chain, std::uint64_t from,
                  std::uint64_t to, const std::vector<cryptonote::difficulty_type> &cumulative)
{
  cryptonote::HardFork hf(db, 1, 0);
  std::uint64_t position = 1;
  for (const auto &fork : chain.fork_table())
    hf.add_fork(fork.first, fork.second, 0, static_cast<std::int64_t>(position++));
  hf.init();
  // The database now points at a local object. Both ways out of this function must reset the
  // pointer, or it would outlive the tracker.
  db.set_hard_fork(&hf);
  // A later start carries on from the stored total: from = 5 reads block 4. Height 0 has no block
  // before it and starts at zero.
  std::uint64_t coins = from ? db.get_block_already_generated_coins(from - 1) : 0;
  try
  {
    for (std::uint64_t h = from; h < to; ++h)
    {
      const testnode::chain_block &b = chain.block_at(h);
      std::vector<std::pair<cryptonote::transaction, cryptonote::blobdata>> txs;
      for (std::size_t i = 0; i < b.txs.size(); ++i)
        txs.emplace_back(b.txs[i], b.tx_blobs[i]);
      coins += cryptonote::get_outs_money_amount(b.blk.miner_tx);
      db.block_wtxn_start();
      // The difficulties are indexed by absolute height, not by distance from `from`; a vector
      // that is too short makes at() throw.
      db.add_block(std::make_pair(b.blk, b.blob), b.weight, b.weight, cumulative.at(h), coins, txs);
      db.block_wtxn_stop();
    }
  }
  catch (...)
  {
    db.set_hard_fork(nullptr);
    throw;
  }
  db.set_hard_fork(nullptr);
}

bool node::start(cryptonote::network_type nettype, const cryptonote::test_options *opts,
                 cryptonote::difficulty_type fixed_difficulty, bool offline)
{
  std::unique_ptr<lmdb_store> store = open_store(dir);
  // init takes the store from its null-store check on; the fake-chain check
  // before it refuses with the store still ours.
  const bool taken = nettype != cryptonote::FAKECHAIN || opts != nullptr;
  const bool started = chain.init(store.get(), nettype, offline, opts, fixed_difficulty);
  // Released even when init failed after taking the store, since the unique_ptr would otherwise
  // delete an object it no longer owns.
  if (taken)
    store.release();
  return started;
}
} // namespace chaintest

// Blocks and transactions written by the store's own writers on a temporary
// store, for the removal tests: ordinary blocks go through add_block with a
// hard-fork tracker, a native block through the policy update and the
// metadata writer as the native chain writer uses them.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/scratch_dir.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/hardfork.h"
#include "support/lmdb_test_store.h"

namespace removetest
{
using namespace cryptonote;

inline crypto::hash seeded(std::uint64_t seed, std::uint8_t tag)
{
  crypto::hash h{};
  std::memcpy(h.data, &seed, 8);
  h.data[30] = static_cast<char>(tag);
  h.data[31] = 0x42;
  return h;
}

inline tx_out key_output(std::uint64_t amount, std::uint64_t seed)
{
  tx_out out;
  out.amount = amount;
  txout_to_key to;
  const crypto::hash k = seeded(seed, 0x33);
  std::memcpy(&to.key, k.data, 32);
  out.target = to;
  return out;
}

inline tx_out stake_output(std::uint64_t principal, std::uint64_t seed)
{
  tx_out out;
  txout_to_stake to;
  const crypto::hash k = seeded(seed, 0x55);
  std::memcpy(&to.key, k.data, 32);
  to.principal = principal;
  to.term_days = 30;
  out.target = to;
  return out;
}

inline transaction miner_tx(std::uint64_t version, std::uint64_t height, const std::vector<std::uint64_t> &amounts)
{
  transaction tx;
  tx.version = version;
  tx.unlock_time = height + 60;
  tx.vin.push_back(txin_gen{height});
  for (std::size_t i = 0; i < amounts.size(); ++i)
    tx.vout.push_back(key_output(amounts[i], height * 100 + i));
  return tx;
}

// A spend of one key image; version 2 outputs hide their amounts and carry a
// commitment each, the others show them.
inline transaction spend_tx(std::uint64_t version, std::uint64_t seed, const std::vector<std::uint64_t> &amounts)
{
  transaction tx;
  tx.version = version;
  tx.unlock_time = 0;
  txin_to_key in;
  in.amount = version == 1 ? 5000 : 0;
  in.key_offsets = {seed};
  const crypto::hash ki = seeded(seed, 0x77);
  std::memcpy(&in.k_image, ki.data, 32);
  tx.vin.push_back(in);
  for (std::size_t i = 0; i < amounts.size(); ++i)
    tx.vout.push_back(key_output(version == 2 ? 0 : amounts[i], seed * 100 + i + 50));
  if (version == 1)
  {
    crypto::signature sig;
    std::memset(&sig, 0x21, sizeof(sig));
    tx.signatures.push_back({sig});
  }
  else if (version == 2)
  {
    for (std::size_t i = 0; i < amounts.size(); ++i)
    {
      rct::ctkey k;
      const crypto::hash c = seeded(seed * 100 + i, 0x99);
      std::memcpy(k.mask.bytes, c.data, 32);
      tx.rct_signatures.outPk.push_back(k);
    }
  }
  return tx;
}

inline twem_policy::stored_lock make_lock(std::uint64_t principal, std::uint64_t height)
{
  twem_policy::stored_lock lock;
  lock.principal = principal;
  lock.term_days = 30;
  lock.opened_height = height;
  lock.opened_at = 1700000000 + height;
  lock.unlock_at = lock.opened_at + 30 * 86400;
  twem_policy::lock_reward(lock.principal, lock.term_days, lock.reward);
  return lock;
}

inline twem_policy::outpoint_bytes outpoint(std::uint64_t seed)
{
  twem_policy::outpoint_bytes o{};
  const crypto::hash h = seeded(seed, 0x66);
  std::memcpy(o.data(), h.data, 32);
  o[39] = static_cast<std::uint8_t>(seed);
  return o;
}
// The store, its hard-fork tracker and the chain written so far.
struct chain_store
{
  chain_store()
  {
    store = std::make_unique<storetest::test_store>();
    store->open(dir.path(), db_open_fast);
    // Block 0 has no parent record to count RingCT outputs on: it stays
    // below version 4, and votes for the fork to 16 at height 1.
    hf = std::make_unique<HardFork>(*store, 1, 0, 0, 0, 10, 0);
    hf->add_fork(1, 0, 0, 0);
    hf->add_fork(16, 1, 0, 1);
    hf->init();
    store->set_hard_fork(hf.get());
  }

  block next_block(std::uint8_t version, const transaction &miner, const std::vector<transaction> &txs)
  {
    block b;
    b.major_version = store->height() ? version : 1;
    b.minor_version = version;
    b.timestamp = 1700000000 + store->height();
    b.prev_id = store->height() ? store->top_block_hash() : crypto::null_hash;
    b.miner_tx = miner;
    for (const transaction &tx : txs)
      b.tx_hashes.push_back(get_transaction_hash(tx));
    return b;
  }

  std::uint64_t coins(std::uint64_t h) const { return genesis_amount + h * 1000; }

  // An ordinary block through the store's add_block, in a write transaction of its own.
  block add(const transaction &miner, const std::vector<transaction> &txs = {}, std::uint8_t version = 16)
  {
    const block b = next_block(version, miner, txs);
    std::vector<std::pair<transaction, blobdata>> pairs;
    for (const transaction &tx : txs)
      pairs.emplace_back(tx, tx_to_blob(tx));
    const std::uint64_t h = store->height();
    store->block_wtxn_start();
    try
    {
      store->add_block({b, block_to_blob(b)}, 1000, 1000, difficulty_type(h + 1), coins(h), pairs);
    }
    catch (...)
    {
      store->block_wtxn_abort();
      throw;
    }
    store->block_wtxn_stop();
    return b;
  }

  // A native block: its transactions stored (native ones on the native
  // path), one new stake lock and one changed lock journalled, its snapshot,
  // its rows and its hard-fork version.
  block add_native(const transaction &miner, const std::vector<transaction> &txs,
                   const twem_policy::outpoint_bytes &new_lock, const twem_policy::outpoint_bytes &changed_lock,
                   std::uint8_t version = 17)
  {
    const block b = next_block(version, miner, txs);
    const crypto::hash id = get_block_hash(b);
    const std::uint64_t h = store->height();
    store->block_wtxn_start();
    try
    {
      twem_policy::hash32 block_hash, parent_hash;
      std::memcpy(block_hash.data(), id.data, 32);
      std::memcpy(parent_hash.data(), b.prev_id.data, 32);
      twem_policy::policy_store::update update(store->m_twem_policy, store->m_write_txn->m_txn, h, block_hash,
                                               parent_hash, store->get_block_twem_policy_counters(h - 1),
                                               twem_policy::policy_store::update::transaction_mode::outer);
      const blobdata miner_blob = tx_to_blob(miner);
      store->add_transaction_storage(id, {miner, miner_blob}, nullptr, nullptr, false);
      std::uint64_t rct = miner.vout.size();
      for (const transaction &tx : txs)
      {
        const blobdata blob = tx_to_blob(tx);
        store->add_transaction_storage(id, {tx, blob}, nullptr, nullptr, tx.version == 3);
        for (const tx_out &out : tx.vout)
          if (!std::holds_alternative<txout_to_stake>(out.target))
            ++rct;
      }
      for (const auto *outpoint : {&new_lock, &changed_lock})
      {
        update.remember(*outpoint);
        put_lock(*outpoint, make_lock(777000 + h, h));
      }
      update.commit();
      store->add_block_metadata(b, 1000, 1000, difficulty_type(h + 1), coins(h), rct, id, true);
      store->set_hard_fork_version(h, version);
    }
    catch (...)
    {
      store->block_wtxn_abort();
      throw;
    }
    store->block_wtxn_stop();
    return b;
  }

  void put_lock(const twem_policy::outpoint_bytes &outpoint, const twem_policy::stored_lock &lock)
  {
    const auto value = twem_policy::encode(lock);
    store->put(store->m_twem_policy.locks, std::string(reinterpret_cast<const char *>(outpoint.data()), 40),
               std::string(reinterpret_cast<const char *>(value.data()), value.size()));
  }

  // Pops the top block in the store's own write transaction.
  block pop()
  {
    block b;
    std::vector<transaction> txs;
    store->pop_block(b, txs);
    return b;
  }

  test::scratch_dir dir;
  std::unique_ptr<storetest::test_store> store;
  std::unique_ptr<HardFork> hf;
};

}  // namespace removetest

// The chain the HTP benchmarks grow: a temporary store opened as the node
// opens it, and blocks that carry only their miner transaction.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "common/scratch_dir.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/hardfork.h"
#include "cryptonote_basic/tx_extra.h"
#include "cryptonote_core/htp/vorn_htp_internal.h"

namespace htpbench
{
inline crypto::public_key key_named(const char *text)
{
  crypto::secret_key s;
  crypto::hash_to_scalar(text, std::strlen(text), s);
  crypto::public_key p;
  crypto::secret_key_to_public_key(s, p);
  return p;
}

// The store with the hard-fork tracker its writer needs.
struct chain_store
{
  chain_store()
  {
    store.open(dir.path(), cryptonote::db_open_fast);
    hf.add_fork(1, 0, 0, 0);
    hf.add_fork(16, 1, 0, 1);
    hf.init();
    store.set_hard_fork(&hf);
  }
  // One round in one write transaction.
  void add(const std::vector<cryptonote::block> &blocks)
  {
    store.block_wtxn_start();
    try
    {
      for (const cryptonote::block &b : blocks)
        store.add_block({b, cryptonote::block_to_blob(b)}, 1000, 1000, cryptonote::difficulty_type(store.height() + 1),
                        cryptonote::genesis_amount, {});
    }
    catch (...)
    {
      store.block_wtxn_abort();
      throw;
    }
    store.block_wtxn_stop();
  }

  // One round of the members in `mask` on the tip, every proof at `time`.
  template <class Maker> void add_round(const Maker &maker, std::uint32_t mask, std::uint64_t time)
  {
    const crypto::hash parent = store.top_block_hash();
    std::vector<cryptonote::block> blocks;
    for (unsigned i = 0; i < cryptonote::vorn_htp::mask_bits(mask); ++i)
      blocks.push_back(maker.make(parent, store.height() + i, time));
    cryptonote::vorn_htp::Round r;
    r.mask = mask;
    for (cryptonote::vorn_htp::Proof &p : r.proofs)
      p.time = time;
    cryptonote::vorn_htp::attach_mining_proofs(blocks, r);
    add(blocks);
  }

  test::scratch_dir dir;
  cryptonote::BlockchainLMDB store;
  cryptonote::HardFork hf{store, 1, 0, 0, 0, 10, 0};
};

// Version 16 blocks whose miner transaction pays the height's subsidy to one
// fixed key.
class block_maker
{
public:
  cryptonote::block make(const crypto::hash &prev, std::uint64_t height, std::uint64_t time) const
  {
    cryptonote::block b;
    b.major_version = 16;
    b.minor_version = 16;
    b.timestamp = time;
    b.prev_id = prev;
    b.miner_tx.version = 2;
    b.miner_tx.vin.push_back(cryptonote::txin_gen{height});
    b.miner_tx.unlock_time = height + 60;
    cryptonote::tx_out out;
    cryptonote::set_tx_out(cryptonote::vorn_htp::subsidy(height), output, true, crypto::view_tag{0}, out);
    b.miner_tx.vout.push_back(out);
    cryptonote::add_tx_pub_key_to_extra(b.miner_tx.extra, tx_key);
    return b;
  }

private:
  crypto::public_key output = key_named("output");
  crypto::public_key tx_key = key_named("key");
};
} // namespace htpbench

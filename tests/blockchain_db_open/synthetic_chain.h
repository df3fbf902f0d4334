// Small blocks with their transactions, in the form the store's add_block
// takes them: a version-1 miner transaction with one plain output, and one
// version-2 transaction spending one key image into one RingCT output.
#pragma once

#include <cstring>
#include <utility>
#include <vector>

#include "blockchain_db/blockchain_db.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/hardfork.h"
#include "ringct/rctOps.h"

namespace opentest
{
struct full_block
{
  std::pair<cryptonote::block, cryptonote::blobdata> blk;
  std::vector<std::pair<cryptonote::transaction, cryptonote::blobdata>> txs;
};

inline crypto::public_key key_of(std::uint64_t n, std::uint8_t tag)
{
  crypto::public_key k{};
  std::memcpy(k.data, &n, 8);
  k.data[31] = tag;
  return k;
}

inline cryptonote::transaction spend_of(std::uint64_t n)
{
  cryptonote::transaction tx;
  tx.version = 2;
  cryptonote::txin_to_key in;
  in.key_offsets = {n};
  std::memcpy(in.k_image.data, &n, 8);
  in.k_image.data[31] = 0x5a;
  tx.vin.push_back(in);
  cryptonote::tx_out out;
  out.target = cryptonote::txout_to_key{key_of(n, 0x0b)};
  tx.vout.push_back(out);
  rct::ctkey pk;
  pk.mask = rct::zeroCommit(n + 1);
  tx.rct_signatures.outPk.push_back(pk);
  return tx;
}

// Block `height` on top of `prev`.
inline full_block block_at(std::uint64_t height, const crypto::hash &prev)
{
  full_block f;
  cryptonote::block &b = f.blk.first;
  b.major_version = 1;
  b.minor_version = 1;
  b.timestamp = 1700000000 + height;
  b.prev_id = prev;
  b.miner_tx.version = 1;
  b.miner_tx.vin.push_back(cryptonote::txin_gen{height});
  cryptonote::tx_out reward;
  reward.amount = 10;
  reward.target = cryptonote::txout_to_key{key_of(height, 0x0a)};
  b.miner_tx.vout.push_back(reward);
  const cryptonote::transaction tx = spend_of(height);
  const cryptonote::blobdata blob = cryptonote::tx_to_blob(tx);
  b.tx_hashes.push_back(cryptonote::get_blob_hash(blob));
  f.txs.emplace_back(tx, blob);
  f.blk.second = cryptonote::block_to_blob(b);
  return f;
}

// A chain of such blocks from the genesis on.
inline std::vector<full_block> synthetic_chain(std::size_t count)
{
  std::vector<full_block> out;
  crypto::hash prev{};
  for (std::uint64_t h = 0; h < count; ++h)
  {
    out.push_back(block_at(h, prev));
    prev = cryptonote::get_block_hash(out.back().blk.first);
  }
  return out;
}

// Adds one block with the figures the store's emission bounds accept.
inline void add_full_block(cryptonote::BlockchainDB &db, const full_block &f)
{
  const std::uint64_t h = db.height();
  db.add_block(f.blk, 1000, 1000, h + 1, cryptonote::genesis_amount + h, f.txs);
}

// The hard-fork tracker add_block records each block in.
struct tracker
{
  explicit tracker(cryptonote::BlockchainDB &db) : hf(db, 1, 0, 0, 0, 10, 80)
  {
    hf.init();
    db.set_hard_fork(&hf);
  }
  cryptonote::HardFork hf;
};
}  // namespace opentest

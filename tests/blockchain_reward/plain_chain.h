// Long chains written straight into a chain store: miner-only blocks a minute
// apart with a jitter, so that difficulty windows of many thousand blocks
// are cheap to make. Nothing here is mined; the chain object reads the store
// as it finds it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "blockchain_db/blockchain_db.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/hardfork.h"
#include "cryptonote_basic/tx_extra.h"

namespace plainchain
{
// 2024-03-01 00:00:00 UTC.
constexpr std::uint64_t start_time = 1709251200;

inline std::uint64_t time_at(std::uint64_t h)
{
  // 60 s on average, between 30 and 95 s apart; never back in time.
  return start_time + 60 * h + (h * 2654435761u) % 37;
}

inline cryptonote::difficulty_type difficulty_at(std::uint64_t h) { return 1000 + (h * 40503u) % 500; }

// Block h paying the height form of the schedule to one fixed key.
inline cryptonote::block block_at(const crypto::hash &prev, std::uint64_t h, const crypto::public_key &key)
{
  cryptonote::block b;
  b.major_version = h == 0 ? 1 : 16;
  b.minor_version = b.major_version;
  b.timestamp = time_at(h);
  b.prev_id = prev;
  b.miner_tx.version = 2;
  b.miner_tx.vin.push_back(cryptonote::txin_gen{h});
  b.miner_tx.unlock_time = h + 60;
  cryptonote::tx_out out;
  cryptonote::set_tx_out(cryptonote::vorn_htp::subsidy(h), key, true, crypto::view_tag{0}, out);
  b.miner_tx.vout.push_back(out);
  cryptonote::add_tx_pub_key_to_extra(b.miner_tx.extra, key);
  return b;
}

// Appends blocks up to `count`, each recorded with the given weight and
// long-term weight, under a
// schedule of version 1 at 0 and 16 from 1; returns the cumulative
// difficulties of every block from height 0.
inline std::vector<cryptonote::difficulty_type> write(cryptonote::BlockchainDB &db, std::uint64_t count,
                                                      std::uint64_t weight = 200,
                                                      std::uint64_t long_term_weight = 200)
{
  cryptonote::HardFork hf(db, 1, 0);
  hf.add_fork(1, 0, 0, 1);
  hf.add_fork(16, 1, 0, 2);
  hf.init();
  db.set_hard_fork(&hf);
  crypto::public_key key;
  crypto::secret_key sec;
  crypto::generate_keys(key, sec);
  std::vector<cryptonote::difficulty_type> cumulative;
  std::uint64_t coins = 0;
  cryptonote::difficulty_type total = 0;
  for (std::uint64_t h = 0; h < db.height(); ++h)
  {
    cumulative.push_back(db.get_block_cumulative_difficulty(h));
    total = cumulative.back();
  }
  if (db.height())
    coins = db.get_block_already_generated_coins(db.height() - 1);
  try
  {
    while (db.height() < count)
    {
      db.block_wtxn_start();
      for (std::uint64_t n = 0; n < 1000 && db.height() < count; ++n)
      {
        const std::uint64_t h = db.height();
        const cryptonote::block b = block_at(db.top_block_hash(), h, key);
        coins = h == 0 ? cryptonote::genesis_amount : coins + cryptonote::vorn_htp::subsidy(h);
        total += difficulty_at(h);
        cumulative.push_back(total);
        db.add_block({b, cryptonote::block_to_blob(b)}, weight, long_term_weight, total, coins, {});
      }
      db.block_wtxn_stop();
    }
  }
  catch (...)
  {
    db.set_hard_fork(nullptr);
    throw;
  }
  db.set_hard_fork(nullptr);
  return cumulative;
}
} // namespace plainchain

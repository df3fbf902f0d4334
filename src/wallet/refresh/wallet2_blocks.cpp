// Refresh loop: bringing the wallet to the end of one downloaded batch. What
// does not depend on wallet state (extra fields, derivations, per-output
// ownership) is prepared on the compute pool; the wallet then changes block
// by block, in chain order, on the calling thread.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>

#include "common/threadpool.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"
#include "logging/log.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// Blocks this much older than the account cannot pay it.
constexpr std::uint64_t creation_time_slack = 86400;
constexpr std::size_t precheck_batch = 100;
constexpr std::uint8_t batched_precheck_version = 15;
// Transactions per run of extra parsing (about a microsecond each) and slots
// per run of derivations (one point multiplication each).
constexpr std::size_t cache_chunk = 32;
constexpr std::size_t derive_chunk = 4;

crypto::key_derivation identity_derivation()
{
  crypto::key_derivation d{};
  reinterpret_cast<unsigned char *>(&d)[0] = 1;
  return d;
}

struct geniod_params
{
  const cryptonote::transaction &tx;
  std::size_t n_vouts;
  std::size_t txidx;
};

// One transaction to cache: no id stands for the miner transaction, whose
// id is computed on the pool.
struct cache_job
{
  const cryptonote::transaction *tx;
  const crypto::hash *txid;
  std::size_t txidx;
};

} // namespace

bool wallet2::should_skip_block(const cryptonote::block &b, std::uint64_t height) const
{
  if (m_nettype == cryptonote::MAINNET && height == 0)
    return false;
  // A hostile timestamp near 2^64 must not wrap to a small time and hide the block.
  const std::uint64_t earliest = b.timestamp > std::numeric_limits<std::uint64_t>::max() - creation_time_slack
                                     ? std::numeric_limits<std::uint64_t>::max()
                                     : b.timestamp + creation_time_slack;
  return m_account.get_createtime() >= earliest || height < m_refresh_from_block_height ||
         height < m_skip_to_height;
}

void wallet2::process_parsed_blocks(std::uint64_t start_height,
                                    const std::vector<cryptonote::block_complete_entry> &blocks,
                                    const std::vector<parsed_block> &parsed_blocks, std::uint64_t &blocks_added,
                                    output_tracker_cache_t *output_tracker_cache)
{
  blocks_added = 0;
  THROW_WALLET_EXCEPTION_IF(blocks.size() != parsed_blocks.size(), error::wallet_internal_error, "size mismatch");
  const std::uint64_t current_index = start_height;
  THROW_WALLET_EXCEPTION_IF(!m_blockchain.is_in_bounds(current_index), error::out_of_hashchain_bounds_error);

  std::size_t num_txes = 0;
  for (const parsed_block &pb : parsed_blocks)
    num_txes += 1 + pb.txes.size();
  std::vector<tx_cache_data> tx_cache_data(num_txes);

  // Phase 1: extra fields and transaction public keys. Every block is checked
  // before the first job starts, so that no failed check leaves jobs running
  // on this frame's data.
  std::vector<cache_job> cache_jobs;
  cache_jobs.reserve(num_txes);
  std::size_t txidx = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i)
  {
    const parsed_block &pb = parsed_blocks[i];
    THROW_WALLET_EXCEPTION_IF(parsed_blocks[i].txes.size() != parsed_blocks[i].block.tx_hashes.size(),
                              error::wallet_internal_error,
                              "Mismatched parsed_blocks[i].txes.size() and parsed_blocks[i].block.tx_hashes.size()");
    if (should_skip_block(pb.block, start_height + i))
    {
      txidx += 1 + pb.block.tx_hashes.size();
      continue;
    }
    if (m_refresh_type != RefreshNoCoinbase)
      cache_jobs.push_back({&pb.block.miner_tx, nullptr, txidx});
    ++txidx;
    for (std::size_t j = 0; j < pb.txes.size(); ++j)
    {
      cache_jobs.push_back({&pb.txes[j], &pb.block.tx_hashes[j], txidx});
      ++txidx;
    }
  }
  THROW_WALLET_EXCEPTION_IF(txidx != num_txes, error::wallet_internal_error,
                            "txidx does not match tx_cache_data size");

  // Phase 3's work, listed now for the same reason: blocks of version 15 and
  // later in runs of 100 transactions, older ones (no view tags: every
  // output costs a full check) one by one.
  std::vector<geniod_params> geniods, single_geniods;
  geniods.reserve(num_txes);
  txidx = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i)
  {
    const parsed_block &pb = parsed_blocks[i];
    if (should_skip_block(pb.block, start_height + i))
    {
      txidx += 1 + pb.block.tx_hashes.size();
      continue;
    }
    std::vector<geniod_params> &list = pb.block.major_version >= batched_precheck_version ? geniods : single_geniods;
    const auto add = [&](const cryptonote::transaction &tx, std::size_t n_vouts) {
      THROW_WALLET_EXCEPTION_IF(txidx >= tx_cache_data.size(), error::wallet_internal_error, "txidx out of range");
      list.push_back({tx, n_vouts, txidx});
    };
    if (m_refresh_type != RefreshNoCoinbase)
    {
      const cryptonote::transaction &miner = pb.block.miner_tx;
      const std::size_t n_vouts =
          m_refresh_type == RefreshOptimizeCoinbase && miner.version < 2 ? 1 : miner.vout.size();
      if (!miner.vout.empty())
        add(miner, n_vouts);
    }
    ++txidx;
    for (const cryptonote::transaction &tx : pb.txes)
    {
      add(tx, tx.vout.size());
      ++txidx;
    }
  }
  THROW_WALLET_EXCEPTION_IF(txidx != tx_cache_data.size(), error::wallet_internal_error,
                            "txidx did not reach expected value");

  hw::device &hwdev = m_account.get_keys().get_device();
  const crypto::secret_key &view_secret = m_account.get_keys().m_view_secret_key;
  const auto cache = [this, &cache_jobs, &tx_cache_data](std::size_t n) {
    const cache_job &job = cache_jobs[n];
    cache_tx_data(*job.tx, job.txid ? *job.txid : cryptonote::get_transaction_hash(*job.tx), tx_cache_data[job.txidx]);
  };
  const auto derive = [&hwdev, &view_secret, &tx_cache_data](std::size_t n) {
    const auto derive_one = [&](is_out_data &iod) {
      if (!hwdev.generate_key_derivation(iod.pkey, view_secret, iod.derivation))
      {
        MLOG_WARNING(category, "Failed to generate key derivation from tx pubkey, skipping");
        iod.derivation = identity_derivation();
      }
    };
    for (is_out_data &iod : tx_cache_data[n].primary)
      derive_one(iod);
    for (is_out_data &iod : tx_cache_data[n].additional)
      derive_one(iod);
  };
  const auto precheck = [this, &hwdev, &tx_cache_data](const geniod_params &p) {
    wallet2::tx_cache_data &slot = tx_cache_data[p.txidx];
    std::vector<crypto::key_derivation> additional_derivations;
    additional_derivations.reserve(slot.additional.size());
    for (const is_out_data &iod : slot.additional)
      additional_derivations.push_back(iod.derivation);
    const std::vector<crypto::key_derivation> none;
    for (std::size_t k = 0; k < p.n_vouts; ++k)
    {
      const cryptonote::tx_out &out = p.tx.vout[k];
      if (std::holds_alternative<cryptonote::txout_to_stake>(out.target))
        continue;
      crypto::public_key output_public_key;
      if (!cryptonote::get_output_public_key(out, output_public_key))
        continue;
      const std::optional<crypto::view_tag> view_tag = cryptonote::get_output_view_tag(out);
      for (std::size_t l = 0; l < slot.primary.size(); ++l)
      {
        THROW_WALLET_EXCEPTION_IF(tx_cache_data[p.txidx].primary[l].received.size() != p.n_vouts,
                                  error::wallet_internal_error, "Unexpected received array size");
        slot.primary[l].received[k] =
            cryptonote::is_out_to_acc_precomp(m_subaddresses, output_public_key, slot.primary[l].derivation,
                                              l == 0 ? additional_derivations : none, k, hwdev, view_tag);
      }
    }
  };
  const auto precheck_batched = [&geniods, &precheck](std::size_t n) { precheck(geniods[n]); };
  const auto precheck_single = [&single_geniods, &precheck](std::size_t n) { precheck(single_geniods[n]); };
  std::atomic<std::size_t> next_cache{0}, next_slot{0}, next_batched{0}, next_single{0};

  // Declared after everything its jobs use: leaving early still waits for them.
  threadpool &tpool = threadpool::getInstanceForCompute();
  threadpool::waiter waiter(tpool);

  run_in_chunks(tpool, waiter, cache_jobs.size(), cache_chunk, false, next_cache, cache);
  THROW_WALLET_EXCEPTION_IF(!waiter.wait(), error::wallet_internal_error, "Exception in thread pool");

  // Phases 2 and 3 parse on the device; it is back in its ordinary mode on
  // every way out.
  hwdev.set_mode(hw::device::MODE_PARSE);
  const hw::mode_reset guard(hwdev);

  // Phase 2: one derivation per transaction public key; empty slots cost
  // nothing.
  run_in_chunks(tpool, waiter, tx_cache_data.size(), derive_chunk, true, next_slot, derive);
  THROW_WALLET_EXCEPTION_IF(!waiter.wait(), error::wallet_internal_error, "Exception in thread pool");

  // Phase 3: which subaddress each output can pay.
  run_in_chunks(tpool, waiter, geniods.size(), precheck_batch, true, next_batched, precheck_batched);
  run_in_chunks(tpool, waiter, single_geniods.size(), 1, true, next_single, precheck_single);
  THROW_WALLET_EXCEPTION_IF(!waiter.wait(), error::wallet_internal_error, "Exception in thread pool");
  hwdev.set_mode(hw::device::MODE_NONE);

  // Phase 4: chain order, this thread only.
  std::size_t tx_cache_data_offset = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i)
  {
    const std::uint64_t current_index = start_height + i;
    const crypto::hash &bl_id = parsed_blocks[i].hash;
    const cryptonote::block &bl = parsed_blocks[i].block;
    if (current_index >= m_blockchain.size())
    {
      process_new_blockchain_entry(bl, blocks[i], parsed_blocks[i], bl_id, current_index, tx_cache_data,
                                   tx_cache_data_offset, output_tracker_cache);
      ++blocks_added;
    }
    else if (bl_id != m_blockchain[current_index])
    {
      THROW_WALLET_EXCEPTION_IF(current_index == start_height, error::wallet_internal_error,
                                "wrong daemon response: split starts from the first block in response " +
                                    hoxa::to_hex::pod(bl_id) + " (height " + std::to_string(start_height) +
                                    "), local block id at this height: " +
                                    hoxa::to_hex::pod(m_blockchain[current_index]));
      const std::uint64_t reorg_depth = m_blockchain.size() - current_index;
      THROW_WALLET_EXCEPTION_IF(reorg_depth > m_max_reorg_depth, error::reorg_depth_error,
                                tr("reorg exceeds maximum allowed depth, use 'set max-reorg-depth N' to allow it, "
                                   "reorg depth: ") +
                                    std::to_string(reorg_depth));
      handle_reorg(current_index, output_tracker_cache);
      process_new_blockchain_entry(bl, blocks[i], parsed_blocks[i], bl_id, current_index, tx_cache_data,
                                   tx_cache_data_offset, output_tracker_cache);
    }
    else
      MLOG_DEBUG(category, "Block is already in blockchain: " << hoxa::to_hex::pod(bl_id));
    tx_cache_data_offset += 1 + parsed_blocks[i].txes.size();
  }
}

void wallet2::process_new_blockchain_entry(const cryptonote::block &b, const cryptonote::block_complete_entry &bche,
                                           const parsed_block &parsed_block, const crypto::hash &bl_id,
                                           std::uint64_t height, const std::vector<tx_cache_data> &tx_cache_data,
                                           std::size_t tx_cache_data_offset,
                                           output_tracker_cache_t *output_tracker_cache)
{
  THROW_WALLET_EXCEPTION_IF(bche.txs.size() + 1 != parsed_block.o_indices.indices.size(),
                            error::wallet_internal_error,
                            "block transactions=" + std::to_string(bche.txs.size()) +
                                " not match with daemon response size=" +
                                std::to_string(parsed_block.o_indices.indices.size()));
  if (!should_skip_block(b, height))
  {
    // The block's shape is checked before its first transaction changes the wallet.
    THROW_WALLET_EXCEPTION_IF(bche.txs.size() != b.tx_hashes.size(), error::wallet_internal_error,
                              "Wrong amount of transactions for block");
    THROW_WALLET_EXCEPTION_IF(bche.txs.size() != parsed_block.txes.size(), error::wallet_internal_error,
                              "Wrong amount of transactions for block");
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    auto miner_done = start;
    try
    {
      if (m_refresh_type != RefreshNoCoinbase)
        process_new_transaction(cryptonote::get_transaction_hash(b.miner_tx), b.miner_tx,
                                parsed_block.o_indices.indices[0].indices, height, b.major_version, b.timestamp, true,
                                false, false, tx_cache_data[tx_cache_data_offset], output_tracker_cache, false);
      miner_done = clock::now();
      for (std::size_t idx = 0; idx < b.tx_hashes.size(); ++idx)
        process_new_transaction(b.tx_hashes[idx], parsed_block.txes[idx],
                                parsed_block.o_indices.indices[idx + 1].indices, height, b.major_version,
                                b.timestamp, false, false, false, tx_cache_data[tx_cache_data_offset + 1 + idx],
                                output_tracker_cache, false);
    }
    catch (...)
    {
      // A block is taken whole or not at all: a later transaction of a hostile
      // reply that fails must not leave the earlier ones' outputs, spends and
      // payments recorded above a chain that does not hold the block.
      try
      {
        detached_blockchain_data dbd = detach_blockchain(height, output_tracker_cache);
        for (auto &dests : dbd.detached_confirmed_dests)
          m_reorg_detached_dests[dests.first] = std::move(dests.second);
      }
      catch (const std::exception &e)
      {
        MLOG_ERROR(category, "Failed to undo a partly processed block at height " << height << ": " << e.what());
      }
      throw;
    }
    const auto txs_done = clock::now();
    m_last_block_reward = cryptonote::get_outs_money_amount(b.miner_tx);
    const auto ms = [](clock::duration d) {
      return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    };
    MLOG_DEBUG(category, "Processed block: " << bl_id << ", height " << height << ", "
                                             << ms(txs_done - start) << "(" << ms(miner_done - start) << "/"
                                             << ms(txs_done - miner_done) << ")ms");
  }
  else if (height % 128 == 0)
    MLOG_DEBUG(category, "Skipped block by timestamp, height: " << height << ", block time " << b.timestamp
                                                                << ", account time " << m_account.get_createtime());
  m_blockchain.push_back(bl_id);
  if (m_callback)
    m_callback->on_new_block(height, b);
}
} // namespace tools

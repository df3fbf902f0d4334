// Chain resets: the soft clear, rescans from the start of the chain, the
// genesis scan and copying the block-id chain out and in.
#include <stdexcept>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "logging/log.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
// Runs as the last step of clear_soft, when the containers are empty and the genesis id is already
// in the chain, so that whatever it finds becomes the first record.
void wallet2::scan_genesis_transaction_if_owned()
{
  // Only mainnet's genesis pays anyone; the chain is seeded with its id, so
  // block processing never looks at it.
  if (m_nettype != cryptonote::MAINNET || m_subaddresses.empty())
    return;
  cryptonote::block b;
  generate_genesis(b);
  if (b.miner_tx.vout.empty())
    return;
  const std::vector<std::uint64_t> o_indices(b.miner_tx.vout.size(), 0);
  const crypto::hash txid = cryptonote::get_transaction_hash(b.miner_tx);
  process_new_transaction(txid, b.miner_tx, o_indices, 0, b.major_version, b.timestamp, true, false, false,
                          tx_cache_data{}, nullptr, true);
}

// Leaves a chain of exactly one block, the genesis, ready for a refresh. With keep_key_images the
// map still points at indices of the emptied m_transfers, so those entries mean nothing until a
// refresh has rebuilt the same transfers in the same order.
void wallet2::clear_soft(bool keep_key_images)
{
  m_stake_positions.clear();
  m_blockchain.clear();
  m_transfers.clear();
  if (!keep_key_images)
    m_key_images.clear();
  m_pub_keys.clear();
  m_unconfirmed_txs.clear();
  m_payments.clear();
  m_confirmed_txs.clear();
  m_unconfirmed_payments.clear();
  m_scanned_pool_txs[0].clear();
  m_scanned_pool_txs[1].clear();
  m_pool_info_query_time = 0;
  m_skip_to_height = 0;
  m_background_sync_data = background_sync_data_t{};

  cryptonote::block b;
  generate_genesis(b);
  m_blockchain.push_back(cryptonote::get_block_hash(b));
  m_last_block_reward = cryptonote::get_outs_money_amount(b.miner_tx);
  scan_genesis_transaction_if_owned();
}

// A hard rescan goes through clear() and cannot keep key images. A soft one that keeps them and
// refreshes is checked afterwards by finish_rescan_bc_keep_key_images. Keeping them without a
// refresh ends in the last branch, where no such check is made.
void wallet2::rescan_blockchain(bool hard, bool refresh, bool keep_key_images)
{
  if (hard && keep_key_images)
  {
    MLOG_ERROR(category, "Cannot preserve key images on hard rescan");
    throw std::runtime_error("Cannot preserve key images on hard rescan");
  }
  // Read before either clear empties m_transfers; it tells the later check how many leading
  // transfers to compare.
  const std::uint64_t transfers_count = m_transfers.size();
  crypto::hash transfers_hash{};

  const auto run_refresh = [this] { this->refresh(false); };

  if (hard)
  {
    clear();
    setup_new_blockchain();
  }
  else if (keep_key_images && refresh)
  {
    hash_m_transfers(transfers_count, transfers_hash);
    clear_soft(true);
    run_refresh();
    finish_rescan_bc_keep_key_images(transfers_count, transfers_hash);
    return;
  }
  else
  {
    clear_soft(keep_key_images);
  }
  if (refresh)
    run_refresh();
}

// `transfer_height` is a number of transfers, not a block height. New transfers at the end are
// accepted: with 5 before and 7 after, the hash is taken for a count of 5 again, whereas 4 after
// counts as changed without hashing.
void wallet2::finish_rescan_bc_keep_key_images(std::uint64_t transfer_height, const crypto::hash &hash)
{
  bool changed = transfer_height > m_transfers.size();
  if (!changed)
  {
    crypto::hash now{};
    hash_m_transfers(transfer_height, now);
    changed = now != hash;
  }
  if (changed)
  {
    // The kept key images no longer fit the transfers: drop them with the rest.
    clear_soft(false);
    THROW_WALLET_EXCEPTION_IF(true, error::wallet_internal_error,
                              "Transfers changed during rescan, soft or hard rescan is needed");
  }
  // Writes the kept images back into the rebuilt transfers, using the index stored with each
  // image. An index equal to the size is already out of range.
  for (auto it = m_key_images.begin(); it != m_key_images.end(); ++it)
  {
    THROW_WALLET_EXCEPTION_IF(it->second >= m_transfers.size(), error::wallet_internal_error,
                              "Key images cache contains illegal transfer offset");
    transfer_details &td = m_transfers[it->second];
    td.m_key_image = it->first;
    td.m_key_image_known = true;
  }
}

// The tuple holds the offset, the genesis id and the ids from the offset upwards: offset 1000 and
// size 1200 give 200 ids. The genesis id travels separately because a trimmed list does not
// contain it. An empty chain exports the null hash.
wallet2::exported_blockchain_t wallet2::export_blockchain() const
{
  exported_blockchain_t bc;
  std::get<0>(bc) = m_blockchain.offset();
  std::get<1>(bc) = m_blockchain.empty() ? crypto::null_hash : m_blockchain.genesis();
  for (std::uint64_t h = m_blockchain.offset(); h < m_blockchain.size(); ++h)
    std::get<2>(bc).push_back(m_blockchain[h]);
  return bc;
}

void wallet2::import_blockchain(const exported_blockchain_t &bc)
{
  // Built aside and checked first, so a chain of another network never
  // replaces the wallet's own.
  hashchain imported = m_blockchain;
  imported.clear();
  const std::uint64_t offset = std::get<0>(bc);
  // The genesis id is repeated as filler so that the listed ids land on their old heights: with
  // offset 1000, the first listed id gets height 1000, where export_blockchain read it.
  if (offset)
  {
    for (std::uint64_t i = 0; i < offset; ++i)
      imported.push_back(std::get<1>(bc));
    imported.trim(offset);
  }
  for (const crypto::hash &id : std::get<2>(bc))
    imported.push_back(id);

  cryptonote::block b;
  generate_genesis(b);
  // check_genesis reads m_blockchain, so the candidate has to be swapped in for the test. If it
  // throws, the second swap brings the old chain back before the error travels on.
  std::swap(m_blockchain, imported);
  try
  {
    check_genesis(cryptonote::get_block_hash(b));
  }
  catch (...)
  {
    std::swap(m_blockchain, imported);
    throw;
  }
  // The exported tuple carries no reward, so the genesis amount stands in, as it does after
  // clear_soft.
  m_last_block_reward = cryptonote::get_outs_money_amount(b.miner_tx);
}
} // namespace tools

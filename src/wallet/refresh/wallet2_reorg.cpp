// Refresh loop: the network's genesis block and the check that a wallet's
// chain starts from it; rolling the wallet back at a chain split.
#include <iterator>

#include "cryptonote_basic/cryptonote_config.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "hoxa/hex.h"
#include "logging/log.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
// Rebuilds block 0 from the constants of the wallet's network type, so no node has to be asked for
// it. clear_soft, import_blockchain and the genesis scan each build it afresh here.
void wallet2::generate_genesis(cryptonote::block &b) const
{
  const cryptonote::network_config &config = cryptonote::get_config(m_nettype);
  cryptonote::generate_genesis_block(b, config.GENESIS_TX, config.GENESIS_NONCE);
}

// Compares against the id that m_blockchain itself holds, so a chain has to be in that member
// before it can be tested. import_blockchain swaps its candidate in for this reason.
void wallet2::check_genesis(const crypto::hash &genesis_hash) const
{
  THROW_WALLET_EXCEPTION_IF(genesis_hash != m_blockchain.genesis(), error::wallet_internal_error,
                            "Genesis block mismatch. You probably use wallet without testnet (or stagenet) flag with "
                            "blockchain from test (or stage) network or vice versa");
}
} // namespace tools

namespace tools
{
void wallet2::handle_reorg(std::uint64_t height, output_tracker_cache_t *output_tracker_cache)
{
  // Block ids below offset() are not kept, so a split down there cannot be unwound. With offset
  // 1000 and size 1200, height 990 throws and height 1000 passes.
  THROW_WALLET_EXCEPTION_IF(height < m_blockchain.offset() && m_blockchain.size() > m_blockchain.offset(),
                            error::wallet_internal_error, "Daemon claims reorg below last checkpoint");
  detached_blockchain_data dbd = detach_blockchain(height, output_tracker_cache);
  // A background sync that began above the split has to restart lower: a start of 500 with a split
  // at 480 becomes 480, while a start of 450 stays.
  if (m_background_syncing && height < m_background_sync_data.sync_start_height)
    m_background_sync_data.sync_start_height = height;
  if (m_callback)
    m_callback->on_reorg(height, dbd.detached_chain.size(), dbd.detached_txids.size());
  // Kept so that a send mined again on the new branch gets its destinations back.
  for (auto &dests : dbd.detached_confirmed_dests)
    m_reorg_detached_dests[dests.first] = std::move(dests.second);
}

// Takes back what was recorded at block `height` and above, that block included. The result
// carries what callers need for repair: the cut block ids, the transaction ids and the
// destinations of removed sends. `height` must not exceed m_blockchain.size(), since the number of
// detached blocks is a plain unsigned subtraction.
wallet2::detached_blockchain_data wallet2::detach_blockchain(std::uint64_t height,
                                                             output_tracker_cache_t *output_tracker_cache)
{
  MLOG_WARNING(category, "Detaching blockchain on height " << height);

  for (auto it = m_stake_positions.begin(); it != m_stake_positions.end();)
  {
    twem_stake_position &p = it->second;
    if (p.height >= height)
    {
      it = m_stake_positions.erase(it);
      continue;
    }
    // The stake itself survives here and only its withdrawal is forgotten. A stake from block 100
    // withdrawn in block 150 is open again after a cut at 120, but is erased by a cut at 100.
    if (p.withdrawal_txid != crypto::hash{} && p.withdrawal_height >= height)
    {
      p.withdrawal_txid = crypto::hash{};
      p.withdrawal_height = 0;
    }
    ++it;
  }

  detached_blockchain_data dbd;

  // Covers the transfers that stay as well: an output from block 100 spent in block 150 survives a
  // cut at 120 and becomes unspent again. It runs before the erase below, while the indices still
  // fit.
  for (std::size_t i = 0; i < m_transfers.size(); ++i)
  {
    const transfer_details &td = m_transfers[i];
    if (td.m_spent && td.m_spent_height >= height)
    {
      MLOG_INFO(category, "Resetting spent/frozen status for output " << i << ": " << td.m_key_image);
      set_unspent(i);
      thaw(i);
    }
  }

  // Uses are popped from the back until one lies below the cut, which relies on them being stored
  // in rising height.
  for (transfer_details &td : m_transfers)
    while (!td.m_uses.empty() && td.m_uses.back().first >= height)
      td.m_uses.pop_back();

  auto &synced = m_background_sync_data.synced_txs;
  for (auto it = synced.begin(); it != synced.end();)
    it = it->second.height >= height ? synced.erase(it) : std::next(it);

  if (output_tracker_cache)
    output_tracker_cache->clear();

  // Everything from `first` on is removed without another look at its height, so m_transfers has
  // to be in height order. Heights 10, 20, 30 with a cut at 20 give first = 1.
  std::size_t first = 0;
  while (first < m_transfers.size() && m_transfers[first].m_block_height < height)
    ++first;

  // Both lookup maps are cleaned before the transfers are erased, because the transfers supply the
  // keys to look up.
  for (std::size_t i = first; i < m_transfers.size(); ++i)
  {
    const transfer_details &td = m_transfers[i];
    if (!td.m_key_image_known || td.m_key_image_partial)
      continue;
    const auto it_ki = m_key_images.find(td.m_key_image);
    THROW_WALLET_EXCEPTION_IF(it_ki == m_key_images.end(), error::wallet_internal_error,
                              "key image not found: index " + std::to_string(i) + ", ki " +
                                  hoxa::to_hex::string(hoxa::as_byte_span(td.m_key_image)) + ", " +
                                  std::to_string(m_key_images.size()) + " key images known");
    m_key_images.erase(it_ki);
  }

  for (std::size_t i = first; i < m_transfers.size(); ++i)
  {
    const auto it_pk = m_pub_keys.find(m_transfers[i].get_public_key());
    THROW_WALLET_EXCEPTION_IF(it_pk == m_pub_keys.end(), error::wallet_internal_error, "public key not found");
    m_pub_keys.erase(it_pk);
  }

  // This counts outputs, while detached_txids counts transactions: one transaction that paid three
  // outputs gives 3 here and a single id.
  const std::size_t transfers_detached = m_transfers.size() - first;
  dbd.detached_txids.reserve(transfers_detached);
  for (std::size_t i = first; i < m_transfers.size(); ++i)
    dbd.detached_txids.insert(m_transfers[i].m_txid);
  MLOG_DEBUG(category, transfers_detached << " transfers detached / expected " << dbd.detached_txids.size());
  m_transfers.erase(m_transfers.begin() + first, m_transfers.end());

  // Taken before the cut, because reattach_blockchain compares the restored length with it.
  dbd.original_chain_size = m_blockchain.size();
  std::uint64_t blocks_detached = 0;
  // Below the offset there are no ids to cut, so the chain is left alone. Otherwise the ids are
  // copied before the cut: size 100 and height 97 save blocks 97, 98 and 99.
  if (height >= m_blockchain.offset())
  {
    for (std::uint64_t h = height; h < m_blockchain.size(); ++h)
      dbd.detached_chain.push_back(m_blockchain[h]);
    m_blockchain.cut_at(height);
    blocks_detached = dbd.original_chain_size - height;
    MLOG_DEBUG(category, blocks_detached << " blocks detached / expected " << dbd.detached_chain.size());
  }

  for (auto it = m_payments.begin(); it != m_payments.end();)
  {
    if (it->second.m_block_height >= height)
    {
      dbd.detached_txids.insert(it->second.m_tx_hash);
      it = m_payments.erase(it);
    }
    else
      ++it;
  }

  for (auto it = m_confirmed_txs.begin(); it != m_confirmed_txs.end();)
  {
    if (it->second.m_block_height >= height)
    {
      dbd.detached_txids.insert(it->first);
      dbd.detached_confirmed_dests[it->first] = std::move(it->second.m_dests);
      it = m_confirmed_txs.erase(it);
    }
    else
      ++it;
  }

  MLOG_WARNING(category, "Detached blockchain on height " << height << ", transfers detached " << transfers_detached
                                                          << ", blocks detached " << blocks_detached);
  return dbd;
}

// Undoes only the chain part of detach_blockchain, by pushing the saved ids back in their old
// order; transfers and payments are not restored. A chain of 100 cut at 97 gets three ids back.
// The length check also holds when nothing was detached, provided the caller filled in
// original_chain_size.
void reattach_blockchain(hashchain &blockchain, wallet2::detached_blockchain_data &dbd)
{
  if (!dbd.detached_chain.empty())
  {
    MLOG_WARNING(category, "Re-attaching " << dbd.detached_chain.size() << " blocks");
    for (std::size_t h = 0; h < dbd.detached_chain.size(); ++h)
      blockchain.push_back(dbd.detached_chain[h]);
  }
  THROW_WALLET_EXCEPTION_IF(blockchain.size() != dbd.original_chain_size, error::wallet_internal_error,
                            "Unexpected blockchain size after re-attaching");
}
} // namespace tools

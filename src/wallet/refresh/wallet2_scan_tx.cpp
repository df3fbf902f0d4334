// Re-scanning transactions a client names: they are fetched, merged in chain
// order with the wallet's own transactions from the lowest of them upwards,
// and processed again as if the chain had just delivered them.
#include <algorithm>
#include <limits>
#include <set>
#include <stdexcept>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"
#include "logging/log.h"
#include "rpc/core_rpc_invoke.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_internal.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// Upper limit for one request: 250 ids are fetched as 100, 100 and 50.
constexpr std::size_t txids_per_request = 100;

// Picks out the entries that sort_scan_tx_entries can place without a block's transaction list:
// pool entries go last and a coinbase goes first in its block.
bool in_pool_or_coinbase(const wallet2::process_tx_entry_t &e)
{
  return e.tx_entry.in_pool || cryptonote::is_coinbase(e.tx);
}
} // namespace

// Fetches the transactions in batches and notes the height range of the mined ones. An empty set
// sends no request and gives an empty result. A failure in any batch throws, so a caller never
// gets a partial list.
wallet2::tx_entry_data wallet2::get_tx_entries(const std::unordered_set<crypto::hash> &txids)
{
  tx_entry_data tx_entries;
  tx_entries.tx_entries.reserve(txids.size());

  auto it = txids.begin();
  while (it != txids.end())
  {
    // Request, reply and `asked` are new for each batch, so the count and the hashes are checked
    // against this batch alone.
    cryptonote::COMMAND_RPC_GET_TRANSACTIONS::request req{};
    cryptonote::COMMAND_RPC_GET_TRANSACTIONS::response res{};
    std::unordered_set<crypto::hash> asked;
    for (; it != txids.end() && req.txs_hashes.size() < txids_per_request; ++it)
    {
      req.txs_hashes.push_back(hoxa::to_hex::pod(*it));
      asked.insert(*it);
    }
    req.decode_as_json = false;
    req.prune = true;
    req.split = false;
    {
      paid_node_call paid = paid_call(req.client);
      const bool r = hoxa::net_utils::invoke_http_json("/gettransactions", req, res, *m_http_client,
                                                       cryptonote::rpc_timeouts::standard, "POST");
      THROW_WALLET_EXCEPTION_IF(!r, error::wallet_internal_error, "Failed to get transaction from daemon");
      // The count alone is not enough. For A and B asked, a reply of A and A passes here, and the
      // second erase below then finds nothing and throws. Both checks together mean that each id
      // asked for was answered once.
      THROW_WALLET_EXCEPTION_IF(res.txs.size() != req.txs_hashes.size(), error::wallet_internal_error,
                                "Failed to get transaction from daemon");
    }

    for (auto &tx_info : res.txs)
    {
      // A pool transaction is in no block, so it must not move the height range. If the whole set
      // is in the pool, both limits keep their initial values.
      if (!tx_info.in_pool)
      {
        tx_entries.lowest_height = std::min(tx_entries.lowest_height, tx_info.block_height);
        tx_entries.highest_height = std::max(tx_entries.highest_height, tx_info.block_height);
      }
      cryptonote::transaction tx;
      crypto::hash tx_hash;
      THROW_WALLET_EXCEPTION_IF(!get_pruned_tx(tx_info, tx, tx_hash), error::wallet_internal_error,
                                "Failed to get transaction from daemon");
      // A node must not slip in transactions of its choice, nor one twice in
      // place of another that was asked for.
      THROW_WALLET_EXCEPTION_IF(asked.erase(tx_hash) == 0, error::wallet_internal_error,
                                "Failed to get transaction from daemon");
      // tx_info is moved from here, so its heights and contents have to be read before this line.
      tx_entries.tx_entries.push_back({std::move(tx_info), std::move(tx), tx_hash});
    }
  }
  return tx_entries;
}

// Fetches just the blocks needed to settle an order inside a block, which means heights shared by
// at least two ordinary transactions. The request is sent even if no height qualifies, and the
// reply must then hold no blocks.
wallet2::scan_tx_blocks wallet2::get_scan_tx_blocks(const std::vector<process_tx_entry_t> &tx_entries)
{
  std::set<std::uint64_t> seen, requested;
  cryptonote::COMMAND_RPC_GET_BLOCKS_BY_HEIGHT::request req{};
  cryptonote::COMMAND_RPC_GET_BLOCKS_BY_HEIGHT::response res{};
  for (const process_tx_entry_t &e : tx_entries)
  {
    if (in_pool_or_coinbase(e))
      continue;
    const std::uint64_t height = e.tx_entry.block_height;
    // The first transaction at a height is only noted; the second one requests the block, and
    // `requested` stops a third from repeating it. Heights 50, 50, 50, 60 request 50 once and 60
    // not at all.
    if (seen.insert(height).second)
      continue;
    if (requested.insert(height).second)
      req.heights.push_back(height);
  }

  {
    paid_node_call paid = paid_call(req.client);
    const bool r = hoxa::net_utils::invoke_http_bin("/getblocks_by_height.bin", req, res, *m_http_client,
                                                    cryptonote::rpc_timeouts::standard, "POST");
    THROW_WALLET_EXCEPTION_IF(!r, error::wallet_internal_error, "Failed to get blocks by height from daemon");
    THROW_WALLET_EXCEPTION_IF(res.blocks.size() != req.heights.size(), error::wallet_internal_error,
                              "Failed to get blocks by height from daemon");
  }

  scan_tx_blocks parsed_blocks;
  for (std::size_t i = 0; i < res.blocks.size(); ++i)
  {
    const cryptonote::block_complete_entry &blk = res.blocks[i];
    cryptonote::block parsed_block;
    THROW_WALLET_EXCEPTION_IF(!cryptonote::parse_and_validate_block_from_blob(blk.block, parsed_block),
                              error::wallet_internal_error, "Failed to parse block");
    // Blocks are matched to heights by position, so req.heights must stay in the order in which it
    // was sent.
    parsed_blocks[req.heights[i]] = std::move(parsed_block);
  }
  return parsed_blocks;
}

// Orders by height, then coinbase first, then by place in the block, with pool entries at the end.
// Given D at height 9, coinbase C and a block listing B, A at height 10, and P in the pool, the
// result is D, C, B, A, P. Pool entries compare as equal, so their order among themselves is not
// fixed.
void wallet2::sort_scan_tx_entries(std::vector<process_tx_entry_t> &unsorted_tx_entries,
                                   const scan_tx_blocks &parsed_blocks)
{
  std::sort(unsorted_tx_entries.begin(), unsorted_tx_entries.end(),
            [&parsed_blocks](const process_tx_entry_t &l, const process_tx_entry_t &r) {
              if (l.tx_entry.in_pool)
                return false;
              if (r.tx_entry.in_pool)
                return true;
              if (l.tx_entry.block_height > r.tx_entry.block_height)
                return false;
              if (l.tx_entry.block_height < r.tx_entry.block_height)
                return true;
              if (cryptonote::is_coinbase(r.tx))
                return false;
              if (cryptonote::is_coinbase(l.tx))
                return true;
              // An entry must not sort before itself. Without this test, comparing a lone
              // transaction with itself would look for a block that was not requested, and throw.
              if (l.tx_hash == r.tx_hash)
                return false;
              const auto found = parsed_blocks.find(l.tx_entry.block_height);
              THROW_WALLET_EXCEPTION_IF(parsed_blocks.find(l.tx_entry.block_height) == parsed_blocks.end(),
                                        error::wallet_internal_error,
                                        "Expected block not returned by daemon, left tx: " +
                                            hoxa::to_hex::pod(l.tx_hash) + ", right tx: " +
                                            hoxa::to_hex::pod(r.tx_hash));
              // The block lists its transactions in order, so whichever of the two hashes turns up
              // first belongs to the earlier one.
              for (const crypto::hash &h : found->second.tx_hashes)
              {
                if (h == r.tx_hash)
                  return false;
                if (h == l.tx_hash)
                  return true;
              }
              THROW_WALLET_EXCEPTION(error::wallet_internal_error, "Tx hashes not found in block");
            });
}

// The blocks are fetched before sorting begins, so a failed request leaves the vector as it was.
void wallet2::sort_scan_tx_entries(std::vector<process_tx_entry_t> &unsorted_tx_entries)
{
  const scan_tx_blocks blocks = get_scan_tx_blocks(unsorted_tx_entries);
  sort_scan_tx_entries(unsorted_tx_entries, blocks);
}

// Expects the entries already sorted, since detach_blockchain later relies on transfers being in
// height order. The two counts serve the log lines only. The last argument of
// process_new_transaction is true for transactions that the wallet had before and the client did
// not name.
void wallet2::process_scan_txs(const std::vector<process_tx_entry_t> &sorted_txs, std::size_t scan_count,
                               std::size_t reprocess_count,
                               const std::unordered_set<crypto::hash> &tx_hashes_to_reprocess,
                               detached_blockchain_data &dbd)
{
  MLOG_WARNING(category, "Processing " << scan_count << " txs, re-processing " << reprocess_count << " txs");

  for (const process_tx_entry_t &tx_info : sorted_txs)
  {
    const auto &entry = tx_info.tx_entry;
    process_new_transaction(tx_info.tx_hash, tx_info.tx, entry.output_indices, entry.block_height, 0,
                            entry.block_timestamp, cryptonote::is_coinbase(tx_info.tx), entry.in_pool,
                            entry.double_spend_seen, tx_cache_data{}, nullptr,
                            tx_hashes_to_reprocess.count(tx_info.tx_hash) != 0);

    const auto confirmed = m_confirmed_txs.find(tx_info.tx_hash);
    const auto dests = dbd.detached_confirmed_dests.find(tx_info.tx_hash);
    // The detach removed the old send record together with its destinations, so they are put into
    // the newly made one. Erasing them from dbd leaves there just those not yet returned, which
    // scan_tx keeps if a later transaction fails.
    if (confirmed != m_confirmed_txs.end() && dests != dbd.detached_confirmed_dests.end())
    {
      confirmed->second.m_dests = std::move(dests->second);
      dbd.detached_confirmed_dests.erase(dests);
    }
  }

  MLOG_WARNING(category, "Done processing " << scan_count << " txs and re-processing " << reprocess_count << " txs");
}

// Everything that needs the node's transactions or blocks comes first: fetch the named ones, work
// out which others a detach would remove, fetch those, and sort. Only then are the records cut,
// the merged list processed and the block ids put back. A failure before the cut leaves the
// wallet's records unchanged.
void wallet2::scan_tx(const std::unordered_set<crypto::hash> &txids)
{
  THROW_WALLET_EXCEPTION_IF(m_background_syncing || m_is_background_wallet, error::wallet_internal_error,
                            "cannot scan tx from background wallet");

  const tx_entry_data txs_to_scan = get_tx_entries(txids);
  if (txs_to_scan.tx_entries.empty())
    return;

  // What a detach at the lowest height would take away, read off the records
  // without detaching, so that both fetches and the block fetch are done
  // while the wallet is still whole.
  const bool reprocess = txs_to_scan.lowest_height < m_blockchain.size();
  std::unordered_set<crypto::hash> tx_hashes_to_reprocess;
  // With a chain of 1000 blocks, a lowest height of 990 means later records have to be redone,
  // while 1000 lies beyond the chain and takes nothing away.
  if (reprocess)
  {
    // Re-processing asks the node for wallet transactions that the client did not name, which
    // would show it that they belong together. Unless is_trusted_daemon() holds, the scan is
    // refused if there are such transactions.
    THROW_WALLET_EXCEPTION_IF(!is_trusted_daemon() &&
                                  has_nonrequested_tx_at_height_or_above_requested(
                                      txs_to_scan.lowest_height, txids, m_transfers, m_payments, m_confirmed_txs),
                              error::wont_reprocess_recent_txs_via_untrusted_daemon);
    // Mirrors how detach_blockchain collects detached_txids from transfers, payments and confirmed
    // sends. The two must change together, or a transaction would be detached and not processed
    // again.
    const std::uint64_t height = txs_to_scan.lowest_height;
    std::size_t first = 0;
    while (first < m_transfers.size() && m_transfers[first].m_block_height < height)
      ++first;
    std::unordered_set<crypto::hash> would_detach;
    for (std::size_t i = first; i < m_transfers.size(); ++i)
      would_detach.insert(m_transfers[i].m_txid);
    for (const auto &p : m_payments)
      if (p.second.m_block_height >= height)
        would_detach.insert(p.second.m_tx_hash);
    for (const auto &c : m_confirmed_txs)
      if (c.second.m_block_height >= height)
        would_detach.insert(c.first);
    tx_hashes_to_reprocess.reserve(std::max<std::size_t>(would_detach.size(), 1));
    // Named transactions are already in txs_to_scan; leaving them in would process them twice. If
    // the detach would remove A, B and C and the client named B, only A and C are fetched.
    for (const crypto::hash &h : would_detach)
      if (txids.count(h) == 0)
        tx_hashes_to_reprocess.insert(h);
  }
  const tx_entry_data txs_to_reprocess = get_tx_entries(tx_hashes_to_reprocess);

  // Sorted before the detach too: the order rests on the node's blocks.
  std::vector<process_tx_entry_t> process_txs;
  process_txs.reserve(txs_to_scan.tx_entries.size() + txs_to_reprocess.tx_entries.size());
  process_txs.insert(process_txs.end(), txs_to_scan.tx_entries.begin(), txs_to_scan.tx_entries.end());
  process_txs.insert(process_txs.end(), txs_to_reprocess.tx_entries.begin(), txs_to_reprocess.tx_entries.end());
  sort_scan_tx_entries(process_txs);

  detached_blockchain_data dbd;
  // Needed when no detach follows: reattach_blockchain then compares the unchanged chain with this
  // size. detach_blockchain sets it itself.
  dbd.original_chain_size = m_blockchain.size();
  if (reprocess)
  {
    MLOG_WARNING(category, "Re-processing wallet's existing txs (if any) starting from height "
                               << txs_to_scan.lowest_height);
    dbd = detach_blockchain(txs_to_scan.lowest_height, nullptr);
  }

  try
  {
    process_scan_txs(process_txs, txs_to_scan.tx_entries.size(), txs_to_reprocess.tx_entries.size(),
                     tx_hashes_to_reprocess, dbd);
  }
  catch (...)
  {
    // What was processed before the failure goes too, and the chain stays
    // cut: the next refresh scans those blocks again, and the sends it finds
    // there get their destinations back.
    const auto keep_dests = [this](detached_blockchain_data &d) {
      for (auto &dests : d.detached_confirmed_dests)
        m_reorg_detached_dests[dests.first] = std::move(dests.second);
    };
    // These are the destinations not yet given back to a send. Those already returned sit in
    // m_confirmed_txs again, and the second detach hands them over in `partial`.
    keep_dests(dbd);
    // The maximum means that no named transaction was in a block, so there is no height to cut at.
    if (txs_to_scan.lowest_height != std::numeric_limits<std::uint64_t>::max())
    {
      try
      {
        // Never above the chain's end: the cut would grow it.
        const std::uint64_t height =
            std::min<std::uint64_t>(txs_to_scan.lowest_height, m_blockchain.size());
        // After a first cut at 990 this one also runs at 990: no block ids are left to remove, but
        // the records made since are. With a lowest height of 1200 and 1000 blocks it runs at
        // 1000, which still covers records at 1200.
        detached_blockchain_data partial = detach_blockchain(height, nullptr);
        keep_dests(partial);
      }
      catch (...)
      {
        // A second failure is only logged, so that the rethrow below passes on the error that
        // stopped the scan.
        MLOG_ERROR(category, "Failed to take back a partial re-scan");
      }
    }
    throw;
  }
  // The affected transactions have been processed again, so the old block ids can return and a
  // refresh need not repeat those blocks.
  reattach_blockchain(m_blockchain, dbd);

  // The first height after the highest named block. For block 1200 this is 1201: a chain of 1201
  // ids already contains it and nothing is skipped, while a chain of 1000 is too short.
  const std::uint64_t skip_to_height = txs_to_scan.highest_height + 1;
  if (m_blockchain.size() < skip_to_height)
  {
    m_skip_to_height = skip_to_height;
    MLOG_WARNING(category, "Skipping refresh to height " << skip_to_height);
    try
    {
      cryptonote::block_header_response block_header;
      // A non-empty result means failure. It is thrown only to reach the handler below, which logs
      // it and keeps the previous reward, so a missing header does not stop the refresh.
      if (m_node_rpc_proxy.get_block_header_by_height(txs_to_scan.highest_height, block_header))
        throw std::runtime_error("Failed to request block header by height");
      m_last_block_reward = block_header.reward;
    }
    catch (...)
    {
      MLOG_ERROR(category, "Failed getting block header at height " << txs_to_scan.highest_height);
    }
    std::uint64_t blocks_fetched = 0;
    bool received_money = false;
    refresh(is_trusted_daemon(), 0, blocks_fetched, received_money, true, true,
            std::numeric_limits<std::uint64_t>::max());
  }
}
} // namespace tools

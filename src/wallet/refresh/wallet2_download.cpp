// Block download: the next batch of blocks fetched and parsed on the compute
// pool while the caller processes the previous one, and the id-only fill of
// the hash chain for wallets whose scan starts far above it.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include "common/threadpool.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "logging/log.h"
#include "rpc/core_rpc_invoke.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_internal.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"
#include "wallet/node/wallet_forks.h"

namespace tools
{
namespace
{
// Ids pushed back onto the history from the end of the previous batch, so the
// node finds the split even when the last block of a batch was replaced.
constexpr std::size_t batch_overlap = 3;
// Items per run of parsing: a queue operation per item costs more than the
// parse of one transaction.
constexpr std::size_t block_parse_chunk = 4;
constexpr std::size_t tx_parse_chunk = 32;

// The id a transaction blob of a block batch hashes to, from the bytes just
// parsed: version 1 from the whole blob, later versions from the prefix, the
// RingCT base and the prunable part (the node's hash of it when pruned). False
// when the blob cannot give one.
bool blob_transaction_id(const cryptonote::tx_blob_entry &entry, bool pruned, const cryptonote::transaction &tx,
                         crypto::hash &id)
{
  const std::string &blob = entry.blob;
  if (tx.version < 2)
  {
    crypto::cn_fast_hash(blob.data(), blob.size(), id);
    return true;
  }
  const std::size_t prefix = tx.prefix_size, unprunable = tx.unprunable_size;
  // These bounds keep the unsigned subtractions below from wrapping and the hashed ranges inside
  // the blob. With prefix 100, unprunable 300 and a blob of 1000 bytes, the parts cover bytes 0 to
  // 99, 100 to 299 and 300 to 999.
  if (tx.vin.empty() || prefix > unprunable || unprunable > blob.size())
    return false;
  crypto::hash parts[3];
  crypto::cn_fast_hash(blob.data(), prefix, parts[0]);
  crypto::cn_fast_hash(blob.data() + prefix, unprunable - prefix, parts[1]);
  // Type none is tested before pruned, so such a transaction gets the empty hash whatever
  // prunable_hash the node sent along.
  if (tx.rct_signatures.type == rct::type_none)
    parts[2] = crypto::hash{};
  else if (pruned)
    parts[2] = entry.prunable_hash;
  else
    crypto::cn_fast_hash(blob.data() + unprunable, blob.size() - unprunable, parts[2]);
  // The id is the hash of the three part hashes laid end to end, so their order in the array
  // matters.
  crypto::cn_fast_hash(parts, sizeof(parts), id);
  return true;
}
} // namespace

void wallet2::parse_block_round(const cryptonote::blobdata &blob, cryptonote::block &bl, crypto::hash &bl_id,
                                bool &error)
{
  // A node's blob may hold a point that is no point, which throws: that is a
  // blob that does not parse, retried like any other.
  try
  {
    // The result goes into a flag for each block, which lets the caller tell a blob that does not
    // parse from a failure that has to be thrown.
    error = !cryptonote::parse_and_validate_block_from_blob(blob, bl, bl_id);
  }
  catch (const std::exception &e)
  {
    MLOG_WARNING(category, "Block blob from daemon does not parse: " << e.what());
    error = true;
  }
}

// Sends one block request and hands the answer out through the reference parameters. They are
// written only after the status, size and cost checks have passed, so a throw from those checks
// leaves the caller's values as they were.
void wallet2::pull_blocks(bool first, bool try_incremental, std::uint64_t start_height,
                          std::uint64_t &blocks_start_height, const std::list<crypto::hash> &short_chain_history,
                          std::vector<cryptonote::block_complete_entry> &blocks,
                          std::vector<cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::block_output_indices> &o_indices,
                          std::uint64_t &current_height)
{
  cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::request req{};
  cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::response res{};
  // A background sync must not learn about pool transactions it cannot decrypt.
  const bool with_pool = first && !m_background_syncing;
  req.requested_info = with_pool ? cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::BLOCKS_AND_POOL
                                 : cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::BLOCKS_ONLY;
  req.block_ids.assign(short_chain_history.begin(), short_chain_history.end());
  req.start_height = start_height;
  // Pruned blobs lack the prunable bytes, which is why blob_transaction_id takes the node's hash
  // of that part for them.
  req.prune = true;
  req.no_miner_tx = m_refresh_type == RefreshNoCoinbase;
  // This is the node's time saved from an earlier answer. A background sync sends 0, in line with
  // its request for blocks only.
  req.pool_info_since = try_incremental && !m_background_syncing ? m_pool_info_query_time : 0;
  req.max_block_count = 0;

  MLOG_DEBUG(category, "Pulling blocks: start_height " << start_height);
  {
    paid_node_call paid = paid_call(req.client);
    const bool r = hoxa::net_utils::invoke_http_bin("/getblocks.bin", req, res, *m_http_client,
                                                    cryptonote::rpc_timeouts::standard, "POST");
    throw_on_rpc_response_error(r, {}, res.status, "getblocks.bin");
    THROW_WALLET_EXCEPTION_IF_CAT(category, res.status != "OK", error::get_blocks_error,
                                  get_rpc_status(res.status));
    // Blocks and output indices are matched by position later on, so a differing count would
    // attach indices to the wrong block or read past the end.
    THROW_WALLET_EXCEPTION_IF_CAT(category, res.blocks.size() != res.output_indices.size(),
                                  error::wallet_internal_error,
                                  "mismatched blocks (" + std::to_string(res.blocks.size()) + ") and output_indices (" +
                                      std::to_string(res.output_indices.size()) + ") sizes from daemon");
    // The cast drops the fraction: 3 added transactions and 20 bare ids make 1.5 + 0.2 = 1.7,
    // counted as 1. With 40 blocks the expected cost is then 1 + 2 + 1 = 4.
    const std::uint64_t pool_cost = static_cast<std::uint64_t>(
        0.5 * res.added_pool_txs.size() +
        0.01 * (res.remaining_added_pool_txids.size() + res.removed_pool_txids.size()));
    paid.check_cost("/getblocks.bin", res.credits, 1 + res.blocks.size() * 0.05 + static_cast<double>(pool_cost));
  }

  blocks_start_height = res.start_height;
  // The moves come after the cost check, which still needs res.blocks.size(). From here on the
  // counts have to be read from blocks.
  blocks = std::move(res.blocks);
  o_indices = std::move(res.output_indices);
  current_height = res.current_height;
  // The time is the node's and not the local clock's, so a later pool_info_since is measured on
  // the clock that set it. An answer without pool information leaves the old time, so no pool
  // change is skipped over.
  if (res.pool_info_extent != cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::NONE)
    m_pool_info_query_time = res.daemon_time;

  MLOG_DEBUG(category, "Pulled blocks: blocks_start_height " << blocks_start_height << ", count " << blocks.size()
                                                             << ", height " << blocks_start_height + blocks.size()
                                                             << ", node height " << res.current_height
                                                             << ", pool info "
                                                             << static_cast<unsigned>(res.pool_info_extent));
  if (with_pool)
  {
    // A node may answer without pool information although it was asked for. The pool is then
    // fetched by a query of its own, so m_pool_txs_to_process is handled either way.
    if (res.pool_info_extent != cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::NONE)
      process_pool_info_extent(res, m_pool_txs_to_process, true);
    else
      update_pool_state_by_pool_query(m_pool_txs_to_process, true);
  }
}

// The counterpart of pull_blocks for ids alone: hashes[0] belongs to height blocks_start_height
// and the rest follow one by one. The outputs are again set only after the checks, and errors are
// thrown to the caller.
void wallet2::pull_hashes(std::uint64_t start_height, std::uint64_t &blocks_start_height,
                          const std::list<crypto::hash> &short_chain_history, std::vector<crypto::hash> &hashes)
{
  cryptonote::COMMAND_RPC_GET_HASHES_FAST::request req{};
  cryptonote::COMMAND_RPC_GET_HASHES_FAST::response res{};
  req.block_ids.assign(short_chain_history.begin(), short_chain_history.end());
  req.start_height = start_height;
  {
    paid_node_call paid = paid_call(req.client);
    const bool r = hoxa::net_utils::invoke_http_bin("/gethashes.bin", req, res, *m_http_client,
                                                    cryptonote::rpc_timeouts::standard, "POST");
    throw_on_rpc_response_error(r, {}, res.status, "gethashes.bin");
    THROW_WALLET_EXCEPTION_IF_CAT(category, res.status != "OK", error::get_hashes_error,
                                  get_rpc_status(res.status));
    // An answer with 10,000 ids is expected to cost 1 + 20 = 21.
    paid.check_cost("/gethashes.bin", res.credits, 1 + res.m_block_ids.size() * 0.002);
  }
  blocks_start_height = res.start_height;
  hashes = std::move(res.m_block_ids);
}

// Reports its outcome through error and exception instead of throwing. An error with a null
// exception means a blob did not parse; with an exception set, the caller has the original failure
// to rethrow. The history is changed before the request goes out, so it stays changed when the
// request fails.
void wallet2::pull_and_parse_next_blocks(bool first, bool try_incremental, std::uint64_t start_height,
                                         std::uint64_t &blocks_start_height,
                                         std::list<crypto::hash> &short_chain_history,
                                         const std::vector<cryptonote::block_complete_entry> &prev_blocks,
                                         const std::vector<parsed_block> &prev_parsed_blocks,
                                         std::vector<cryptonote::block_complete_entry> &blocks,
                                         std::vector<parsed_block> &parsed_blocks, bool &last, bool &error,
                                         std::exception_ptr &exception)
{
  error = false;
  last = false;
  exception = nullptr;
  try
  {
    // Dropping comes before pushing, so a history longer than three ids keeps its length from one
    // full batch to the next and its last id stays in place.
    drop_from_short_history(short_chain_history, batch_overlap);
    THROW_WALLET_EXCEPTION_IF_CAT(category, prev_blocks.size() != prev_parsed_blocks.size(),
                                  error::wallet_internal_error, "size mismatch");
    // A previous batch shorter than the overlap gives all its ids, and the minimum keeps the start
    // index from wrapping below zero. For a batch ending at height 4999, ids 4997, 4998 and 4999
    // are pushed in turn, which leaves the newest in front.
    const std::size_t n = std::min(batch_overlap, prev_parsed_blocks.size());
    for (std::size_t i = prev_parsed_blocks.size() - n; i < prev_parsed_blocks.size(); ++i)
      short_chain_history.push_front(prev_parsed_blocks[i].hash);

    std::vector<cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::block_output_indices> o_indices;
    std::uint64_t current_height = 0;
    pull_blocks(first, try_incremental, start_height, blocks_start_height, short_chain_history, blocks, o_indices,
                current_height);
    THROW_WALLET_EXCEPTION_IF_CAT(category, blocks.size() != o_indices.size(), error::wallet_internal_error,
                                  "Mismatched sizes of blocks and o_indices");

    threadpool &tpool = threadpool::getInstanceForCompute();
    // The vector gets its full size before the tasks start. Each task then writes to its own
    // element, so parsing needs no lock and no element moves under a running task.
    parsed_blocks.resize(blocks.size());
    {
      const auto parse_block = [&blocks, &parsed_blocks](std::size_t i) {
        parse_block_round(blocks[i].block, parsed_blocks[i].block, parsed_blocks[i].hash, parsed_blocks[i].error);
      };
      // The counter and the lambda are declared before the waiter and are therefore destroyed
      // after it, as the pool tasks use both.
      std::atomic<std::size_t> next{0};
      threadpool::waiter waiter(tpool);
      run_in_chunks(tpool, waiter, blocks.size(), block_parse_chunk, true, next, parse_block);
      // Results may be read only once the wait has returned, since the tasks fill parsed_blocks
      // until then.
      THROW_WALLET_EXCEPTION_IF_CAT(category, !waiter.wait(), error::wallet_internal_error,
                                    "Exception in thread pool");
    }
    // Each block is checked before its transactions are: a transaction's id
    // is compared with the one its block names.
    for (std::size_t i = 0; i < blocks.size(); ++i)
    {
      // The first block that did not parse ends the batch with error set and no exception, before
      // its empty fields can be mistaken for a broken chain.
      if (parsed_blocks[i].error)
      {
        error = true;
        return;
      }
      // A batch is one piece of chain, each block holding the transactions it names.
      const std::uint64_t height = blocks_start_height + i;
      // The first block has no predecessor within the batch, so the comparison starts at the
      // second.
      THROW_WALLET_EXCEPTION_IF_CAT(category, i > 0 && parsed_blocks[i].block.prev_id != parsed_blocks[i - 1].hash,
                                    error::wallet_internal_error,
                                    "wrong daemon response: block at height " + std::to_string(height) +
                                        " does not follow the previous one");
      // Equal counts make tx_hashes[j] valid for each j used in the transaction parse below.
      THROW_WALLET_EXCEPTION_IF_CAT(category, blocks[i].txs.size() != parsed_blocks[i].block.tx_hashes.size(),
                                    error::wallet_internal_error,
                                    "wrong daemon response: block at height " + std::to_string(height) + " names " +
                                        std::to_string(parsed_blocks[i].block.tx_hashes.size()) +
                                        " transactions and comes with " + std::to_string(blocks[i].txs.size()));
      if (!m_allow_mismatched_daemon_version)
      {
        const std::uint8_t version = parsed_blocks[i].block.major_version;
        bool wallet_outdated = false, daemon_outdated = false;
        check_block_hard_fork_version(m_nettype, version, height, wallet_outdated, daemon_outdated);
        THROW_WALLET_EXCEPTION_IF_CAT(category, wallet_outdated || daemon_outdated, error::incorrect_fork_version,
                                      "Unexpected hard fork version v" + std::to_string(version) + " at height " +
                                          std::to_string(height) + ". " +
                                          (wallet_outdated
                                               ? "Make sure your wallet is up to date"
                                               : "Make sure the node you are connected to is running the latest "
                                                 "version"));
      }
      // Safe to index because the two sizes were compared after the pull; each entry is moved once
      // and not read again from o_indices.
      parsed_blocks[i].o_indices = std::move(o_indices[i]);
    }

    // The batch's transactions in chain order, as (block, place in block).
    std::vector<std::pair<std::size_t, std::size_t>> txs;
    for (std::size_t i = 0; i < blocks.size(); ++i)
    {
      // Sizing txes here, before any parse task runs, gives each transaction a fixed slot. Blocks
      // with 2, 0 and 1 transactions yield the pairs (0,0), (0,1) and (2,0), so one run of work
      // can span several small blocks.
      parsed_blocks[i].txes.resize(blocks[i].txs.size());
      for (std::size_t j = 0; j < blocks[i].txs.size(); ++j)
        txs.emplace_back(i, j);
    }
    std::mutex error_lock;
    // The first transaction, in chain order, whose blob is not the one its block names.
    std::pair<std::size_t, std::size_t> foreign{blocks.size(), 0};
    {
      // Runs on several threads at once. The starting value of foreign has a block index one past
      // the end, so it sorts after each real pair and also serves as the mark for none found.
      const auto parse_tx = [&](std::size_t n) {
        const std::size_t i = txs[n].first, j = txs[n].second;
        // Stays false when the parser throws, so a throw and a plain refusal end in the same way.
        bool parsed = false;
        try
        {
          parsed = cryptonote::parse_and_validate_tx_base_from_blob(blocks[i].txs[j].blob, parsed_blocks[i].txes[j]);
        }
        catch (const std::exception &e)
        {
          MLOG_WARNING(category, "Transaction blob from daemon does not parse: " << e.what());
        }
        crypto::hash id;
        // A pruned version-1 transaction lost its signatures and with
        // them the bytes its id is hashed from: it cannot be checked.
        const bool uncheckable = parsed && blocks[i].pruned && parsed_blocks[i].txes[j].version < 2;
        // The order of the tests matters: id is compared only after blob_transaction_id has filled
        // it. A parsed blob that cannot give an id counts as not belonging to the block.
        const bool own = parsed && (uncheckable || (blob_transaction_id(blocks[i].txs[j], blocks[i].pruned,
                                                                        parsed_blocks[i].txes[j], id) &&
                                                    id == parsed_blocks[i].block.tx_hashes[j]));
        if (!parsed || !own)
        {
          // Only failures take the lock, so ordinary parsing runs without contention. The minimum
          // compares block first and then place: if (3,7) and (3,2) both fail, (3,2) is kept
          // whichever thread comes first.
          std::lock_guard<std::mutex> lock(error_lock);
          if (!parsed)
            error = true;
          else
            foreign = std::min(foreign, std::make_pair(i, j));
        }
      };
      std::atomic<std::size_t> next{0};
      threadpool::waiter waiter(tpool);
      run_in_chunks(tpool, waiter, txs.size(), tx_parse_chunk, true, next, parse_tx);
      THROW_WALLET_EXCEPTION_IF_CAT(category, !waiter.wait(), error::wallet_internal_error,
                                    "Exception in thread pool");
    }
    // A blob that did not parse takes precedence: error then stays set without an exception, and a
    // mismatch found in the same batch is not thrown.
    THROW_WALLET_EXCEPTION_IF_CAT(category, !error && foreign.first < blocks.size(), error::wallet_internal_error,
                                  "wrong daemon response: transaction " + std::to_string(foreign.second) +
                                      " of the block at height " +
                                      std::to_string(blocks_start_height + foreign.first) +
                                      " does not hash to the block's id for it");
    // Blocks from height 100 with a count of 50 reach a node height of 150 exactly, so nothing is
    // left to fetch. This is also computed when a transaction did not parse, so error has to be
    // looked at before last.
    last = !parsed_blocks.empty() && blocks_start_height + parsed_blocks.size() == current_height;
  }
  catch (...)
  {
    // Everything thrown above ends here, so the failure can be passed to the thread that started
    // the download instead of escaping from a pool task.
    error = true;
    exception = std::current_exception();
  }
}

// Extends m_blockchain with ids alone up to stop_height, leaving it at that size when the run
// completes. It can also return early, so callers cannot take the height as reached. The chain
// must already hold the genesis id, as size() - 1 would wrap on an empty one.
void wallet2::fast_refresh(std::uint64_t stop_height, std::uint64_t &blocks_start_height,
                           std::list<crypto::hash> &short_chain_history, bool force)
{
  const std::uint64_t checkpoint_height = m_checkpoints.get_max_height();
  if (stop_height > checkpoint_height && m_blockchain.size() - 1 < checkpoint_height && !force)
  {
    // Nothing below a checkpoint can be split off, so its ids need not be fetched.
    while (m_blockchain.size() < checkpoint_height)
      m_blockchain.push_back(crypto::null_hash);
    // The fill ends at size checkpoint_height, so this id lands at exactly that index: for a
    // checkpoint at 1000, placeholders go up to 999 and the real id sits at 1000.
    m_blockchain.push_back(m_checkpoints.get_points().at(checkpoint_height));
    m_blockchain.trim(checkpoint_height);
    // The old ids describe the chain before the jump. The list is emptied first because
    // get_short_chain_history appends to what it is given.
    short_chain_history.clear();
    get_short_chain_history(short_chain_history);
  }

  std::uint64_t current = m_blockchain.size();
  std::vector<crypto::hash> hashes;
  // The stop flag is looked at once per batch, so a stop request takes effect after the current
  // answer has been stored.
  while (m_run.load(std::memory_order_relaxed) && current < stop_height)
  {
    pull_hashes(0, blocks_start_height, short_chain_history, hashes);
    // An answer no longer than the overlap is taken as the end of the node's chain. The test also
    // guarantees that the three steps back from hashes.end() below stay inside the vector.
    if (hashes.size() <= batch_overlap)
      return;
    // The comparison further down reads m_blockchain[current], and no ids are stored below the
    // offset.
    if (blocks_start_height < m_blockchain.offset())
    {
      MLOG_ERROR(category, "Blocks start before blockchain offset: " << blocks_start_height << " "
                                                                     << m_blockchain.offset());
      return;
    }
    current = blocks_start_height;
    // The history moves forward only when another batch is needed: 1000 ids from height 5000 end
    // at 6000, so a stop at 8000 needs the update and a stop at 6000 does not.
    if (hashes.size() + current < stop_height)
    {
      drop_from_short_history(short_chain_history, batch_overlap);
      auto right = hashes.end();
      for (std::size_t i = 0; i < batch_overlap; ++i)
        short_chain_history.push_front(*--right);
    }
    for (const crypto::hash &bl_id : hashes)
    {
      // Heights the chain already holds are compared and not added again, which is how the overlap
      // between two batches is absorbed.
      if (current >= m_blockchain.size())
      {
        if (current % 1024 == 0)
          MLOG_DEBUG(category, "Skipped block by height: " << current);
        // Only the id is known here, so the callback receives an empty block and can rely on the
        // height alone.
        m_blockchain.push_back(bl_id);
        if (m_callback)
          m_callback->on_new_block(current, cryptonote::block{});
      }
      else if (bl_id != m_blockchain[current])
      {
        // The split is the block download's to handle.
        return;
      }
      ++current;
      // The stop height itself is not stored: with a stop at 100, the last id added is the one at
      // height 99.
      if (current >= stop_height)
        return;
    }
  }
}
} // namespace tools

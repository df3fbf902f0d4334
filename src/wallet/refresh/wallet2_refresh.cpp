// The refresh loop: batch N is processed on the caller's thread while batch
// N+1 downloads and parses on the compute pool.
#include <string>

#include "common/threadpool.h"
#include "cryptonote_basic/money_format.h"
#include "hoxa/memwipe.h"
#include "logging/log.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// An untrusted node learns less about which blocks we know from a coarse
// first history.
constexpr std::uint64_t untrusted_granularity = 1024;
// Counts retries, not attempts: failures one to three start over and the fourth is passed on. The
// count runs over the whole refresh and is not reset by a good batch.
constexpr unsigned max_tries = 3;
constexpr std::size_t tracker_cache_min_blocks = 10;

// The null hash stands for a wallet without transfers, so the first transfer ever also shows up as
// a change when refresh compares the values before and after.
crypto::hash last_transfer_txid(const std::vector<wallet2::transfer_details> &transfers)
{
  return transfers.empty() ? crypto::null_hash : transfers.back().m_txid;
}

// Runs the refresh's exit actions however it ends.
class refresh_exit_guard
{
public:
  // The unlocker is taken by reference. A copy would be one more holder, and resetting it would
  // not release the last one.
  refresh_exit_guard(hw::device &dev, std::shared_ptr<wallet_keys_unlocker> &unlocker)
      : m_dev(dev), m_unlocker(unlocker)
  {
  }
  // Each action has its own try block, so a device failure cannot keep the spend key from being
  // locked again. Nothing may escape a destructor that can run while another exception is
  // unwinding.
  ~refresh_exit_guard()
  {
    try
    {
      m_dev.computing_key_images(false);
    }
    catch (...)
    {
    }
    try
    {
      // The last holder of the unlocker enciphers the spend key again.
      m_unlocker.reset();
    }
    catch (...)
    {
    }
  }
  refresh_exit_guard(const refresh_exit_guard &) = delete;
  refresh_exit_guard &operator=(const refresh_exit_guard &) = delete;

private:
  hw::device &m_dev;
  std::shared_ptr<wallet_keys_unlocker> &m_unlocker;
};
} // namespace

void wallet2::refresh(bool trusted_daemon)
{
  std::uint64_t blocks_fetched = 0;
  refresh(trusted_daemon, 0, blocks_fetched);
}

void wallet2::refresh(bool trusted_daemon, std::uint64_t start_height, std::uint64_t &blocks_fetched)
{
  bool received_money = false;
  refresh(trusted_daemon, start_height, blocks_fetched, received_money);
}

// Reports failure through ok and not by throwing, and the cause is lost. After a failure in the
// block loop, blocks_fetched still counts what was processed before it, while received_money stays
// false because it is set after the loop.
bool wallet2::refresh(bool trusted_daemon, std::uint64_t &blocks_fetched, bool &received_money, bool &ok)
{
  try
  {
    refresh(trusted_daemon, 0, blocks_fetched, received_money);
    ok = true;
  }
  catch (...)
  {
    ok = false;
  }
  return ok;
}

// Rebuilds the hashes below the stored offset so that the chain starts at the genesis again. With
// offset 1000 and size 1010, the 10 known ids are put aside, heights 0 to 999 are fetched, and the
// 10 are appended at their old heights. The caller must have no download running, since the
// history is rewritten.
void wallet2::reset_hashchain_from_node(std::uint64_t &blocks_start_height,
                                        std::list<crypto::hash> &short_chain_history)
{
  MLOG_INFO(category, "Daemon claims next refresh block is out of hash chain bounds, resetting hash chain");
  const std::uint64_t stop_height = m_blockchain.offset();
  // At offset 0 the first stored id is the genesis itself, which the reset
  // puts back on its own; keeping it would shift every id by one height.
  const std::uint64_t keep_from = stop_height == 0 ? 1 : stop_height;
  // The ids are copied out because the chain is cleared before they can be put back.
  std::vector<crypto::hash> tip;
  for (std::uint64_t h = keep_from; h < m_blockchain.size(); ++h)
    tip.push_back(m_blockchain[h]);

  cryptonote::block b;
  generate_genesis(b);
  m_blockchain.clear();
  m_blockchain.push_back(cryptonote::get_block_hash(b));
  // The history is rebuilt from the genesis alone, so the fetch starts at the bottom and not at
  // the old tip.
  short_chain_history.clear();
  get_short_chain_history(short_chain_history);
  fast_refresh(stop_height, blocks_start_height, short_chain_history, true);
  // The saved ids are appended without heights, so the chain must end exactly where they begin.
  // One id too many or too few would shift them all.
  THROW_WALLET_EXCEPTION_IF_CAT(category, m_blockchain.size() != (stop_height == 0 ? 1 : stop_height),
                                error::wallet_internal_error, "Unexpected hashchain size");
  THROW_WALLET_EXCEPTION_IF_CAT(category, m_blockchain.offset() != 0, error::wallet_internal_error,
                                "Unexpected hashchain offset");
  for (const crypto::hash &id : tip)
    m_blockchain.push_back(id);
  short_chain_history.clear();
  get_short_chain_history(short_chain_history);
}

// Runs as a two-stage pipeline. The first pass only downloads; each later pass processes the batch
// in hand while the next one arrives, then swaps the two. Most failures restart the pipeline from
// the chain as it stands, up to max_tries. Pool transactions are scanned at the end, after the
// blocks.
void wallet2::refresh(bool trusted_daemon, std::uint64_t start_height, std::uint64_t &blocks_fetched,
                      bool &received_money, bool check_pool, bool try_incremental, std::uint64_t max_blocks)
{
  if (m_offline)
  {
    blocks_fetched = 0;
    received_money = false;
    return;
  }
  // The server scans for a light wallet: counts stay as the caller passed them.
  if (m_light_wallet)
  {
    light_wallet_refresh();
    return;
  }

  if (!m_first_refresh_done)
  {
    // A new wallet object asks for the whole pool once.
    m_pool_info_query_time = 0;
    // The seen sets are cleared together with the payment records. If they stayed,
    // accept_pool_tx_for_processing would refuse those transactions and the records would not come
    // back.
    m_scanned_pool_txs[0].clear();
    m_scanned_pool_txs[1].clear();
    m_unconfirmed_payments.clear();
  }

  received_money = false;
  blocks_fetched = 0;
  const crypto::hash last_txid_before = last_transfer_txid(m_transfers);
  const std::uint64_t first_granularity = m_first_refresh_done || trusted_daemon ? 1 : untrusted_granularity;
  std::list<crypto::hash> short_chain_history;
  get_short_chain_history(short_chain_history, first_granularity);
  m_run.store(true, std::memory_order_relaxed);

  std::uint64_t blocks_start_height = 0;
  // Taken when scanning should begin above the stored chain. With 1 stored hash, no start_height
  // and a refresh height of 500, start_height becomes 500 and fast_refresh fills in the hashes up
  // to there.
  if (start_height > m_blockchain.size() || m_refresh_from_block_height > m_blockchain.size() ||
      m_skip_to_height > m_blockchain.size())
  {
    if (!start_height)
      start_height = std::max(m_refresh_from_block_height, m_skip_to_height);
    fast_refresh(start_height, blocks_start_height, short_chain_history);
    // The old history describes the chain before the jump, so it is made again from the longer
    // one.
    short_chain_history.clear();
    get_short_chain_history(short_chain_history, first_granularity);
  }
  start_height = 0;

  // A stop during the jump ends here, before the exit guard exists, and m_first_refresh_done is
  // left as it was.
  if (!m_run.load(std::memory_order_relaxed))
    return;

  refresh_exit_guard exit_guard(m_account.get_keys().get_device(), m_encrypt_keys_after_refresh);

  m_pool_txs_to_process.clear();
  std::vector<cryptonote::block_complete_entry> blocks, next_blocks;
  std::vector<parsed_block> parsed_blocks, next_parsed_blocks;
  std::uint64_t next_blocks_start_height = 0;
  // first means there is no batch in hand yet. last is set by the download job, and no further job
  // is submitted after it.
  bool first = true, last = false;
  unsigned try_count = 0;
  std::shared_ptr<output_tracker_cache_t> output_tracker_cache;
  threadpool &tpool = threadpool::getInstanceForCompute();

  // Both conditions are tested between batches, so a batch is not cut short by max_blocks. With a
  // limit of 100 and batches of 60, the loop stops at 120.
  while (m_run.load(std::memory_order_relaxed) && blocks_fetched < max_blocks)
  {
    std::uint64_t added_blocks = 0;
    bool counted = false;
    // The download job writes these until the waiter is done with it, so
    // they outlive the waiter.
    bool download_error = false, processing_error = false, out_of_bounds = false;
    std::exception_ptr download_exception, processing_exception;
    threadpool::waiter waiter(tpool);
    // The batch before the one in hand, freed while the next one downloads.
    std::vector<cryptonote::block_complete_entry> spent_blocks = std::move(next_blocks);
    // After the swap at the end of a pass, next_blocks holds the batch to be processed before it,
    // already used up. Moving it out also gives the download empty vectors to fill.
    std::vector<parsed_block> spent_parsed_blocks = std::move(next_parsed_blocks);
    try
    {
      const auto submit_download = [&] {
        // first is copied at submission; everything else is captured by reference. Until the
        // waiter returns, this thread must leave the history and the next batch alone.
        tpool.submit(&waiter, [&, first] {
          pull_and_parse_next_blocks(first, try_incremental, start_height, next_blocks_start_height,
                                     short_chain_history, blocks, parsed_blocks, next_blocks, next_parsed_blocks,
                                     last, download_error, download_exception);
        });
      };

      if (!first)
      {
        // An empty batch means the node has nothing more to give, so the wallet's own chain size
        // is taken as the node's height.
        if (blocks.empty())
        {
          m_node_rpc_proxy.set_height(m_blockchain.size());
          break;
        }
        if (!last)
          submit_download();
        // Failures are noted and not thrown on, because the download may still be running. They
        // are acted on after the wait.
        try
        {
          process_parsed_blocks(blocks_start_height, blocks, parsed_blocks, added_blocks,
                                output_tracker_cache.get());
        }
        catch (const error::out_of_hashchain_bounds_error &)
        {
          out_of_bounds = true;
        }
        catch (const std::exception &e)
        {
          MLOG_ERROR(category, "Error parsing blocks: " << e.what());
          processing_error = true;
          processing_exception = std::current_exception();
        }
        blocks_fetched += added_blocks;
        counted = true;
        spent_blocks.clear();
        spent_parsed_blocks.clear();
      }
      else
      {
        submit_download();
      }

      // The job's results may be read only from here on. A false return means the job itself ended
      // with an exception.
      THROW_WALLET_EXCEPTION_IF_CAT(category, !waiter.wait(), error::wallet_internal_error,
                                    "Exception in thread pool");
      // The reset waits for the download: both use the history.
      if (out_of_bounds)
      {
        reset_hashchain_from_node(blocks_start_height, short_chain_history);
        // The throw leads to the retry code below, which starts over with the rebuilt chain. It
        // uses up one try.
        throw std::runtime_error("");
      }
      if (processing_error)
        std::rethrow_exception(processing_exception);
      if (download_error)
      {
        if (download_exception)
          std::rethrow_exception(download_exception);
        throw std::runtime_error("proxy exception in refresh thread");
      }

      m_has_ever_refreshed_from_node = true;

      // An unchanged start height means no new batch came, which is also the case when last kept a
      // download from being submitted. Going on would process the same blocks again.
      if (!first && blocks_start_height == next_blocks_start_height)
      {
        m_node_rpc_proxy.set_height(m_blockchain.size());
        break;
      }

      first = false;
      // The cache is made once and kept for later batches, unless it turned out empty. A next
      // batch of 9 blocks does not start it; one of 10 does.
      if (m_track_uses && (!output_tracker_cache || output_tracker_cache->empty()) &&
          next_blocks.size() >= tracker_cache_min_blocks)
        output_tracker_cache = create_output_tracker_cache();

      blocks_start_height = next_blocks_start_height;
      std::swap(blocks, next_blocks);
      std::swap(parsed_blocks, next_parsed_blocks);
    }
    catch (const std::exception &e)
    {
      // Blocks added before a failure stay in the wallet and must be counted, but not a second
      // time if the normal path already did so.
      if (!counted)
        blocks_fetched += added_blocks;
      // The error may have come before the first wait. The job has to be finished before the
      // buffers it writes to are cleared.
      THROW_WALLET_EXCEPTION_IF_CAT(category, !waiter.wait(), error::wallet_internal_error,
                                    "Exception in thread pool");
      // Another try cannot cure these: the password, the payment, the reorganization limit and the
      // fork version need someone to act.
      if (dynamic_cast<const error::password_needed *>(&e) || dynamic_cast<const error::payment_required *>(&e) ||
          dynamic_cast<const error::reorg_depth_error *>(&e) ||
          dynamic_cast<const error::incorrect_fork_version *>(&e))
        throw;
      if (try_count >= max_tries)
      {
        MLOG_ERROR(category, "pull_blocks failed, try_count=" << try_count);
        throw;
      }
      MLOG_INFO(category, "Another try pull_blocks (try_count=" << try_count << ")...");
      first = true;
      last = false;
      blocks.clear();
      parsed_blocks.clear();
      // The download may have moved the history past blocks that were never processed. Making it
      // anew from the chain lets the next pull begin where the wallet really stands.
      short_chain_history.clear();
      get_short_chain_history(short_chain_history);
      ++try_count;
    }
  }

  if (last_transfer_txid(m_transfers) != last_txid_before)
    received_money = true;

  // Without check_pool they wait for the next refresh, which empties them.
  if (check_pool && m_run.load(std::memory_order_relaxed) && !m_pool_txs_to_process.empty())
  {
    // A pool failure is just logged, since the blocks are already in the wallet and the refresh
    // counts as done.
    try
    {
      process_pool_state(m_pool_txs_to_process);
    }
    catch (...)
    {
      MLOG_INFO(category, "Failed to check pending transactions");
    }
  }

  // A send a split took away that was not mined again by now stays unmined.
  clear_reorg_detached_dests();
  // Reached only when the loop ended without an exception. After a failed first refresh the pool
  // state is therefore cleared again next time.
  m_first_refresh_done = true;
  if (m_background_syncing || m_is_background_wallet)
    m_background_sync_data.initial_refresh_done = true;

  m_multisig_rescan_info.clear();
  // The keys are overwritten before the list is cleared, since freeing the memory would leave
  // their bytes in it. The list must also end up empty because scan_output asks for a password
  // only when it is.
  for (auto &keys : m_multisig_rescan_k)
    if (!keys.empty())
      memwipe(keys.data(), keys.size() * sizeof(rct::key));
  m_multisig_rescan_k.clear();

  MLOG_INFO(category, "Refresh done, blocks received: " << blocks_fetched << ", balance (all accounts): "
                                                        << cryptonote::print_money(balance_all(false))
                                                        << ", unlocked: "
                                                        << cryptonote::print_money(unlocked_balance_all(false)));
}
} // namespace tools

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include <boost/asio/post.hpp>

#include "common/threadpool.h"
#include "crypto/pow/slow_hash.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/blockchain/blockchain_internal.h"
#include "cryptonote_core/blockchain/chain_lock_order.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "cryptonote_core/log_categories.h"
#include "cryptonote_core/staking/twem_staking.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// Above this height the staking pool is reconciled after every batch.
constexpr std::uint64_t reconcile_height = 10000;

using steady = std::chrono::steady_clock;
using key_image_outputs = std::unordered_map<crypto::key_image, std::vector<output_data_t>>;
using scan_table = std::unordered_map<crypto::hash, key_image_outputs>;

std::uint64_t ms_since(steady::time_point start)
{
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - start).count());
}

// A frame takes the pool lock, then the chain lock, and keeps both until its
// cleanup. The chain lock spans the frame because the frame's batch holds the
// store's writer from prepare to cleanup: the chain lock taken afresh inside
// it (each block, the cleanup) would come after the writer, where every other
// writer of the store takes it before. Inside the frame those takes are
// re-entries; readers that take only the chain lock wait for the frame.
void open_incoming_frame(const tx_memory_pool &pool, std::recursive_mutex &chain)
{
  lock_pool_then_chain(pool, chain);
}

// Opens the store batch of an incoming frame. While another batch holds the
// store, both locks are let go so that its owner can finish, and taken again
// in their order.
void start_incoming_batch(BlockchainDB &db, const tx_memory_pool &pool, std::recursive_mutex &chain,
                          std::uint64_t blocks, std::uint64_t bytes)
{
  while (!db.batch_start(blocks, bytes))
  {
    chain.unlock();
    pool.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    pool.lock();
    lock_chain_after_pool(chain);
  }
}

enum class parsed
{
  failed,
  detached,
  known,
  fresh,
};

// Parses every block of the batch in order. The batch is worth preparing
// only when it is one run from the top: a proof-of-work hash is computed for
// the height a block would take, and a block off that run would find it.
parsed parse_incoming_blocks(const Blockchain &chain, const std::vector<block_complete_entry> &entries,
                             const crypto::hash &top, std::vector<block> &blocks)
{
  blocks.resize(entries.size());
  bool known = false;
  crypto::hash expected = top;
  for (std::size_t i = 0; i < entries.size(); ++i)
  {
    crypto::hash id;
    if (!parse_and_validate_block_from_blob(entries[i].block, blocks[i], id))
      return parsed::failed;
    if (blocks[i].prev_id != expected)
    {
      MLOG_DEBUG(blockchain_log, "Skipping prepare blocks. New blocks don't belong to chain.");
      blocks.clear();
      return parsed::detached;
    }
    expected = id;
    known = known || chain.have_block(id);
  }
  return known ? parsed::known : parsed::fresh;
}

// The ring members of every input of the batch's transactions, read once per
// amount over the sorted union of the batch's offsets of that amount. A ring
// that reaches outputs the store does not hold yet (made earlier in the same
// batch) is cut at the first of them; acceptance reads the rest.
bool build_scan_table(const Blockchain &chain, BlockchainDB &db, const std::vector<block_complete_entry> &entries,
                      std::size_t tx_count, bool skip_native, const std::atomic<bool> &cancel, scan_table &table)
{
  struct pending_tx
  {
    transaction tx;
    key_image_outputs *images = nullptr;  // null: no entry of its own
  };
  std::vector<pending_tx> txs(tx_count);
  std::map<std::uint64_t, std::vector<std::uint64_t>> offsets;
  std::map<std::uint64_t, std::vector<output_data_t>> outputs;

  std::size_t x = 0;
  for (const block_complete_entry &entry : entries)
  {
    if (cancel)
      return false;
    for (const tx_blob_entry &blob : entry.txs)
    {
      pending_tx &p = txs[x++];
      if (!parse_and_validate_tx_base_from_blob(blob.blob, p.tx))
      {
        MLOG_ERROR(verify_log, "Could not parse tx from incoming blocks.");
        return false;
      }
      if (skip_native && twem_staking::has_native_features(p.tx))
        continue;
      const auto inserted = table.emplace(get_transaction_prefix_hash(p.tx), key_image_outputs{});
      if (!inserted.second)
      {
        MLOG_ERROR(verify_log, "Duplicate tx found from incoming blocks.");
        return false;
      }
      p.images = &inserted.first->second;
      for (const txin_v &in : p.tx.vin)
      {
        const txin_to_key &key = std::get<txin_to_key>(in);
        std::vector<std::uint64_t> &list = offsets[key.amount];
        outputs[key.amount];
        for (const std::uint64_t offset : relative_output_offsets_to_absolute(key.key_offsets))
          list.push_back(offset);
      }
    }
  }

  for (auto &amount : offsets)
  {
    std::sort(amount.second.begin(), amount.second.end());
    amount.second.erase(std::unique(amount.second.begin(), amount.second.end()), amount.second.end());
  }

  tools::threadpool &tpool = tools::threadpool::getInstanceForCompute();
  if (tpool.get_max_concurrency() > 1 && db.can_thread_bulk_indices() && offsets.size() > 1)
  {
    tools::threadpool::waiter waiter(tpool);
    for (const auto &amount : offsets)
    {
      std::vector<output_data_t> &read = outputs[amount.first];
      tpool.submit(
          &waiter, [&chain, &amount, &read] { chain.output_scan_worker(amount.first, amount.second, read); }, true);
    }
    // The worker keeps its own errors: a short list is all a failure leaves.
    waiter.wait();
  }
  else
  {
    for (const auto &amount : offsets)
      chain.output_scan_worker(amount.first, amount.second, outputs[amount.first]);
  }

  x = 0;
  for (const block_complete_entry &entry : entries)
  {
    if (cancel)
      return false;
    for (std::size_t i = 0; i < entry.txs.size(); ++i)
    {
      pending_tx &p = txs[x++];
      if (!p.images)
        continue;
      for (const txin_v &in : p.tx.vin)
      {
        const txin_to_key &key = std::get<txin_to_key>(in);
        const std::vector<std::uint64_t> &sorted = offsets.at(key.amount);
        const std::vector<output_data_t> &read = outputs.at(key.amount);
        std::vector<output_data_t> members;
        for (const std::uint64_t offset : relative_output_offsets_to_absolute(key.key_offsets))
        {
          const std::size_t at = std::lower_bound(sorted.begin(), sorted.end(), offset) - sorted.begin();
          if (at >= read.size())
            break;
          members.push_back(read[at]);
        }
        p.images->emplace(key.k_image, std::move(members));
      }
    }
  }
  return true;
}
} // namespace

bool Blockchain::prepare_handle_incoming_blocks(const std::vector<block_complete_entry> &blocks_entry,
                                                std::vector<block> &blocks)
{
  MLOG_TRACE(blockchain_log, "Blockchain::prepare_handle_incoming_blocks");
  const steady::time_point prepare_start = steady::now();
  blocks.clear();

  // The pool and chain locks stay with the frame until its cleanup, whatever
  // leaves here (see open_incoming_frame).
  open_incoming_frame(m_tx_pool, m_blockchain_lock);
  if (blocks_entry.empty())
    return false;

  std::uint64_t bytes = 0;
  std::size_t tx_count = 0;
  for (const block_complete_entry &entry : blocks_entry)
  {
    bytes += entry.block.size();
    for (const tx_blob_entry &tx : entry.txs)
      bytes += tx.blob.size();
    tx_count += entry.txs.size();
  }
  m_bytes_to_sync += bytes;
  const std::uint64_t n = blocks_entry.size();
  start_incoming_batch(*m_db, m_tx_pool, m_blockchain_lock, n, bytes);
  m_incoming_batch_open = true;
  m_incoming_batch_sync_counter = m_sync_counter;
  m_batch_success = true;
  m_batch_on_twem_branch = m_twem_branch_enabled;
  const std::uint64_t height = m_db->height();

  tools::threadpool &tpool = tools::threadpool::getInstanceForCompute();
  const std::uint64_t jobs = std::max<std::uint64_t>(
      1, std::min<std::uint64_t>(tpool.get_max_concurrency(), m_max_prepare_blocks_threads));
  const std::uint64_t per_job = n / jobs;
  const std::uint64_t extra = n % jobs;
  MLOG_DEBUG(blockchain_log, "block_batches: " << per_job);

  const parsed outcome = parse_incoming_blocks(*this, blocks_entry, m_db->top_block_hash(), blocks);
  if (outcome == parsed::failed)
    return false;
  if (outcome == parsed::detached)
    return true;

  if (outcome == parsed::fresh)
  {
    m_blocks_longhash_table.clear();
    std::vector<std::unordered_map<crypto::hash, crypto::hash>> maps(jobs);
    // The seed lookup of the jobs serves heights inside the batch from the
    // parsed blocks while they run.
    m_prepare_height = height;
    m_prepare_nblocks = n;
    m_prepare_blocks = &blocks;
    struct pending_range_end
    {
      std::uint64_t &height;
      ~pending_range_end() { height = 0; }
    } range_end{m_prepare_height};
    bool jobs_done = false;
    {
      tools::threadpool::waiter waiter(tpool);
      std::uint64_t h = height;
      for (std::uint64_t j = 0; j < jobs; ++j)
      {
        const std::uint64_t k = per_job + (j < extra ? 1 : 0);
        if (k == 0)
          break;
        const hoxa::span<const block> part(blocks.data() + (h - height), k);
        std::unordered_map<crypto::hash, crypto::hash> &map = maps[j];
        tpool.submit(
            &waiter, [this, h, part, &map] { block_longhash_worker(h, part, map); }, true);
        h += k;
      }
      jobs_done = waiter.wait();
    }
    if (!jobs_done || m_cancel)
      return false;
    for (const auto &map : maps)
      m_blocks_longhash_table.insert(map.begin(), map.end());
  }

  if (m_cancel)
    return false;
  if (outcome == parsed::known)
  {
    MLOG_DEBUG(blockchain_log, "Skipping remainder of prepare blocks. Blocks exist.");
    return true;
  }

  m_prepared_scan_time_ms = 0;
  m_scan_table.clear();
  const std::uint64_t prepare_ms = ms_since(prepare_start);
  m_prepared_pow_time_ms = prepare_ms / n;
  if (n > 1 && jobs > 1 && m_show_time_stats)
    MLOG_DEBUG(blockchain_log, "Prepare blocks took: " << prepare_ms << " ms");

  const steady::time_point scan_start = steady::now();
  if (!build_scan_table(*this, *m_db, blocks_entry, tx_count, m_twem_branch_enabled, m_cancel, m_scan_table))
  {
    m_scan_table.clear();
    return false;
  }
  if (tx_count > 0)
  {
    const std::uint64_t scan_ms = ms_since(scan_start);
    m_prepared_scan_time_ms = scan_ms / tx_count;
    if (m_show_time_stats)
      MLOG_DEBUG(blockchain_log, "Prepare scantable took: " << scan_ms << " ms");
  }
  return true;
}

void Blockchain::prepare_handle_incoming_block_no_preprocess(std::uint64_t bytes)
{
  MLOG_TRACE(blockchain_log, "Blockchain::prepare_handle_incoming_block_no_preprocess");
  open_incoming_frame(m_tx_pool, m_blockchain_lock);
  m_bytes_to_sync += bytes;
  start_incoming_batch(*m_db, m_tx_pool, m_blockchain_lock, 1, bytes);
  m_incoming_batch_open = true;
  m_incoming_batch_sync_counter = m_sync_counter;
  m_batch_success = true;
  m_batch_on_twem_branch = m_twem_branch_enabled;
}

void Blockchain::block_longhash_worker(std::uint64_t height, const hoxa::span<const block> &blocks,
                                       std::unordered_map<crypto::hash, crypto::hash> &map) const
{
  // One scratch state for the job's whole run.
  slow_hash_allocate_state();
  struct state_release
  {
    ~state_release() { slow_hash_free_state(); }
  } release;
  for (const block &b : blocks)
  {
    if (m_cancel)
      break;
    map.emplace(get_block_hash(b), get_block_longhash(this, b, height++, nullptr, 0));
  }
}

bool Blockchain::cleanup_handle_incoming_blocks(bool force_sync)
{
  MLOG_TRACE(blockchain_log, "Blockchain::cleanup_handle_incoming_blocks");
  bool result = false;
  {
    // The pool and chain locks the prepare left held go here, the chain lock
    // first, on every way out.
    struct pool_release
    {
      const tx_memory_pool &pool;
      ~pool_release() { pool.unlock(); }
    } release{m_tx_pool};
    const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock, std::adopt_lock);

    // A prepare that opened nothing (no blocks, or a batch that would not
    // start) leaves nothing to close.
    if (m_incoming_batch_open)
    {
      m_incoming_batch_open = false;
      m_batch_on_twem_branch = false;
      bool committed = false;
      try
      {
        if (m_batch_success)
        {
          m_db->batch_stop();
          committed = true;
          if (m_reset_timestamps_and_difficulties_height)
          {
            m_timestamps_and_difficulties_height = 0;
            m_reset_timestamps_and_difficulties_height = false;
          }
        }
        else
        {
          m_db->batch_abort();
        }
      }
      catch (const std::exception &e)
      {
        MLOG_ERROR(blockchain_log, "Exception in cleanup_handle_incoming_blocks: " << e.what());
      }
      m_blocks_longhash_table.clear();
      m_scan_table.clear();

      if (!committed)
      {
        // Blocks of the batch were reported added: the derived state follows
        // the store back to where the batch began, on every network.
        m_sync_counter = m_incoming_batch_sync_counter;
        try
        {
          rebuild_after_abort();
        }
        catch (const std::exception &e)
        {
          MLOG_ERROR(blockchain_log, "Failed to restore offline TWEM chain state: " << e.what());
        }
        m_deferred_flush_tx_hashes.clear();
      }
      else
      {
        result = true;
        const bool reconcile =
            m_twem_staking_enabled &&
            (m_nettype == FAKECHAIN || !m_deferred_flush_tx_hashes.empty() || m_db->height() > reconcile_height);
        if (reconcile)
        {
          try
          {
            std::vector<crypto::hash> mined;
            for (const crypto::hash &id : m_deferred_flush_tx_hashes)
              if (m_db->tx_exists(id))
                mined.push_back(id);
            m_deferred_flush_tx_hashes = std::move(mined);
            flush_txes_from_pool(m_deferred_flush_tx_hashes);
            m_tx_pool.remove_invalid_staking_claims();
          }
          catch (const std::exception &e)
          {
            MLOG_ERROR(blockchain_log, "Failed to reconcile the TWEM regtest transaction pool: " << e.what());
          }
          m_deferred_flush_tx_hashes.clear();
        }

        // Both counters say what was added since the last store, so every
        // store this object makes or skips on purpose starts them again.
        if (m_sync_counter > 0)
        {
          if (force_sync)
          {
            if (m_db_sync_mode != db_nosync)
              store_blockchain();
            m_sync_counter = 0;
            m_bytes_to_sync = 0;
          }
          else if (m_db_sync_threshold > 0 && (m_db_sync_on_blocks ? m_sync_counter >= m_db_sync_threshold
                                                                   : m_bytes_to_sync >= m_db_sync_threshold))
          {
            MLOG_DEBUG(blockchain_log, "Sync threshold met, syncing");
            if (m_db_sync_mode == db_async)
            {
              m_sync_counter = 0;
              m_bytes_to_sync = 0;
              boost::asio::post(m_async_service, [this] {
                // Already logged; an error let out would end the service's
                // one thread.
                try
                {
                  store_blockchain();
                }
                catch (...)
                {
                }
              });
            }
            else if (m_db_sync_mode == db_sync)
            {
              store_blockchain();
              m_sync_counter = 0;
              m_bytes_to_sync = 0;
            }
          }
        }
      }
    }
  }
  update_blockchain_pruning();
  return result;
}

std::uint64_t Blockchain::prevalidate_block_hashes(std::uint64_t, const std::vector<crypto::hash> &hashes,
                                                   const std::vector<std::uint64_t> &weights)
{
  if (!weights.empty() && weights.size() != hashes.size())
  {
    MLOG_ERROR(blockchain_log, "Unexpected weights size");
    return 0;
  }
  // No block hashes are compiled in: every announced hash is usable.
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  return hashes.size();
}
} // namespace cryptonote

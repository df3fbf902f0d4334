// Blocks into the node core: the size check, single blocks and batches under
// the intake lock, blocks the built-in miner found, and the size of a
// synchronisation step.
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/node/cryptonote_core.h"
#include "cryptonote_core/node/cryptonote_core_init.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// The largest synchronisation step: the proof-of-work seed epoch, which the
// same variable sets, rounded up to a power of two.
std::uint64_t sync_step_limit()
{
  const char *env = std::getenv("SEEDHASH_EPOCH_BLOCKS");
  if (env == nullptr)
    return block_sync_size_limit;
  const long long value = std::atoll(env);
  if (value <= 0)
    return block_sync_size_limit;
  std::uint64_t limit = 1;
  while (limit < static_cast<std::uint64_t>(value))
    limit <<= 1;
  return limit;
}

std::atomic<std::uint64_t> max_block_size{0};
std::atomic<bool> sync_size_clamp_warned{false};
} // namespace

block_complete_entry get_block_complete_entry(const block &b, const tx_memory_pool &pool)
{
  block_complete_entry bce;
  bce.pruned = false;
  bce.block = block_to_blob(b);
  bce.block_weight = 0;
  for (const crypto::hash &tx_hash : b.tx_hashes)
  {
    blobdata txblob;
    if (!pool.get_transaction(tx_hash, txblob, relay_category::all))
    {
      MLOG_ERROR("cn", "Transaction not found in pool");
      throw std::runtime_error("Transaction not found in pool");
    }
    bce.txs.push_back(tx_blob_entry{std::move(txblob), crypto::null_hash});
  }
  return bce;
}

bool core::check_incoming_block_size(const blobdata &block_blob) const
{
  if (block_blob.size() > m_blockchain_storage.get_current_cumulative_block_weight_limit() + 100)
  {
    MLOG_INFO("cn", "WRONG BLOCK BLOB, sanity check failed on size " << block_blob.size() << ", rejected");
    return false;
  }
  return true;
}

bool core::handle_incoming_block(const blobdata &block_blob, const block *b, block_verification_context &bvc,
                                 pool_supplement &extra_block_txs, bool update_miner_blocktemplate)
{
  try
  {
    bvc = block_verification_context{};
    if (!check_incoming_block_size(block_blob))
    {
      bvc.m_verification_failed = true;
      return false;
    }

    block lb;
    if (b == nullptr)
    {
      crypto::hash block_hash{};
      if (!parse_and_validate_block_from_blob(block_blob, lb, block_hash))
      {
        MLOG_INFO("cn", "Failed to parse and validate new block");
        bvc.m_verification_failed = true;
        return false;
      }
      b = &lb;
    }

    m_blockchain_storage.add_new_block(*b, bvc, extra_block_txs);
    if (update_miner_blocktemplate && bvc.m_added_to_main_chain)
      m_miner.on_block_chain_update();
    return true;
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR("cn", "Exception at [" << "core::handle_incoming_block()" << "], what=" << e.what());
  }
  catch (...)
  {
    MLOG_ERROR("cn", "Exception at [" << "core::handle_incoming_block()" << "], generic exception \"...\"");
  }
  return false;
}

bool core::handle_incoming_block(const blobdata &block_blob, const block *b, block_verification_context &bvc,
                                 bool update_miner_blocktemplate)
{
  pool_supplement ps{};
  return handle_incoming_block(block_blob, b, bvc, ps, update_miner_blocktemplate);
}

bool core::handle_single_incoming_block(const blobdata &block_blob, const block *b, block_verification_context &bvc,
                                        pool_supplement &extra_block_txs, bool update_miner_blocktemplate)
{
  std::uint64_t total_size = block_blob.size();
  for (const auto &entry : extra_block_txs.m_txs_by_id)
    total_size += entry.second.second.size();

  std::lock_guard<std::recursive_mutex> lock(m_incoming_tx_lock);
  m_blockchain_storage.prepare_handle_incoming_block_no_preprocess(total_size);
  bool res = false;
  try
  {
    res = handle_incoming_block(block_blob, b, bvc, extra_block_txs, update_miner_blocktemplate);
  }
  catch (...)
  {
    m_blockchain_storage.cleanup_handle_incoming_blocks(false);
    throw;
  }
  if (!m_blockchain_storage.cleanup_handle_incoming_blocks(false))
  {
    bvc.m_added_to_main_chain = false;
    bvc.m_verification_failed = true;
    res = false;
  }
  return res;
}

bool core::prepare_handle_incoming_blocks(const std::vector<block_complete_entry> &blocks_entry,
                                          std::vector<block> &blocks)
{
  m_incoming_tx_lock.lock();
  try
  {
    if (m_blockchain_storage.prepare_handle_incoming_blocks(blocks_entry, blocks))
      return true;
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR("cn", "Failed prepare handle incoming blocks: " << e.what());
  }
  catch (...)
  {
    MLOG_ERROR("cn", "Failed prepare handling incoming blocks");
  }
  cleanup_handle_incoming_blocks(false);
  return false;
}

bool core::cleanup_handle_incoming_blocks(bool force_sync)
{
  bool success = false;
  try
  {
    success = m_blockchain_storage.cleanup_handle_incoming_blocks(force_sync);
  }
  catch (...)
  {
  }
  m_incoming_tx_lock.unlock();
  return success;
}

bool core::handle_block_found(block &b, block_verification_context &bvc)
{
  bvc = block_verification_context{};
  m_miner.pause();

  std::vector<block_complete_entry> blocks;
  try
  {
    blocks.push_back(get_block_complete_entry(b, m_mempool));
  }
  catch (...)
  {
    m_miner.resume();
    return false;
  }

  std::vector<block> pblocks;
  if (!prepare_handle_incoming_blocks(blocks, pblocks))
  {
    MLOG_ERROR("cn", "Block found, but failed to prepare to add");
    m_miner.resume();
    return false;
  }

  bool added = false;
  try
  {
    added = m_blockchain_storage.add_new_block(b, bvc);
  }
  catch (...)
  {
    cleanup_handle_incoming_blocks(true);
    m_miner.on_block_chain_update();
    m_miner.resume();
    throw;
  }
  (void)added;
  if (!cleanup_handle_incoming_blocks(true))
  {
    bvc.m_added_to_main_chain = false;
    bvc.m_verification_failed = true;
  }

  m_miner.on_block_chain_update();
  m_miner.resume();

  if (bvc.m_verification_failed)
  {
    MLOG_ERROR("cn", "mined block failed verification");
    return false;
  }
  if (!bvc.m_added_to_main_chain)
    return true;

  NOTIFY_NEW_FLUFFY_BLOCK::request arg;
  arg.current_blockchain_height = m_blockchain_storage.get_current_blockchain_height();
  std::vector<crypto::hash> missed_txs;
  for (const crypto::hash &tx_hash : b.tx_hashes)
    if (!m_blockchain_storage.have_tx(tx_hash))
      missed_txs.push_back(tx_hash);

  if (!missed_txs.empty() &&
      m_blockchain_storage.get_block_id_by_height(get_block_height(b)) != get_block_hash(b))
  {
    MLOG_INFO("cn", "Block found but, seems that reorganize just happened after that, do not relay this block");
    return true;
  }
  if (!missed_txs.empty())
  {
    MLOG_ERROR("cn", "can't find some transactions in found block:" << get_block_hash(b)
                                                                     << " b.tx_hashes.size()=" << b.tx_hashes.size()
                                                                     << ", missed_txs.size()" << missed_txs.size());
    return false;
  }

  arg.b.block = block_to_blob(b);
  cryptonote_connection_context exclude_context;
  m_pprotocol.load()->relay_block(arg, exclude_context);
  return true;
}

std::uint64_t core::get_block_sync_size(std::uint64_t height) const
{
  static std::once_flag quick_height_once;
  static std::uint64_t quick_height = 0;
  std::call_once(quick_height_once, [this] {
    quick_height = m_nettype == TESTNET ? 801219 : m_nettype == MAINNET ? 1220516 : 0;
  });

  std::uint64_t res = m_block_sync_size;
  if (res == 0)
    res = height < quick_height ? 100 : 20;

  std::uint64_t limit = max_block_size.load();
  if (limit == 0)
  {
    limit = sync_step_limit();
    max_block_size.store(limit);
  }
  if (res > limit)
  {
    if (!sync_size_clamp_warned.exchange(true))
      MLOG_WARNING("cn", "Clamping block sync size to " << limit);
    res = limit;
  }
  return res;
}

bool core::get_blocks(std::uint64_t start_offset, std::size_t count, std::vector<block> &blocks) const
{
  std::vector<std::pair<blobdata, block>> bs;
  if (!m_blockchain_storage.get_blocks(start_offset, count, bs))
    return false;
  for (const auto &b : bs)
    blocks.push_back(b.second);
  return true;
}
} // namespace cryptonote

/*
 * Answers read requests about the chain: output keys and indices, output counts by height, blocks
 * and ids, and walks over stored items. Methods that combine several reads mostly take the chain
 * lock so that the reads agree, while those with a single store call tend to pass it straight
 * through. A block or transaction that is not there comes back as false or a null hash. Other
 * store errors reach the caller as exceptions, except in the output query, which turns them into
 * false.
 */
#include <stdexcept>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/blockchain/blockchain_internal.h"
#include "cryptonote_core/log_categories.h"
#include "logging/log.h"

namespace cryptonote
{
// Fills res.outs in the order of the request: first key, mask, unlock state and height, then the
// transaction ids if asked for. After a false return res.outs may be empty or lack ids, so its
// contents must not be used.
bool Blockchain::get_outs(const COMMAND_RPC_GET_OUTPUTS_BIN::request &req,
                          COMMAND_RPC_GET_OUTPUTS_BIN::response &res) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::get_outs");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  res.outs.clear();
  res.outs.reserve(req.outputs.size());

  // The store wants amounts and offsets as two parallel lists, in which entry i of both describes
  // output i of the request.
  std::vector<std::uint64_t> amounts;
  std::vector<std::uint64_t> offsets;
  amounts.reserve(req.outputs.size());
  offsets.reserve(req.outputs.size());
  for (const get_outputs_out &out : req.outputs)
  {
    amounts.push_back(out.amount);
    offsets.push_back(out.index);
  }
  try
  {
    // One read transaction for the whole query: each output's unlock rule
    // reads the chain height again.
    const db_rtxn_guard rtxn(*m_db);
    std::vector<output_data_t> data;
    m_db->get_output_key(hoxa::span<const std::uint64_t>(amounts.data(), amounts.size()), offsets, data);
    // Results are matched to requests by position, so an answer of another length cannot be used.
    if (data.size() != req.outputs.size())
    {
      MLOG_ERROR(blockchain_log,
                 "Unexpected output data size: expected " << req.outputs.size() << ", got " << data.size());
      return false;
    }
    // Read once, so that all outputs of the request are judged under the same fork version.
    const std::uint8_t version = m_hardfork->get_current_version();
    for (const output_data_t &d : data)
    {
      COMMAND_RPC_GET_OUTPUTS_BIN::outkey key;
      key.key = d.pubkey;
      key.mask = d.commitment;
      key.unlocked = is_tx_spendtime_unlocked(d.unlock_time, version);
      key.height = d.height;
      res.outs.push_back(key);
    }
    if (req.get_txid)
    {
      // One store read per run of outputs of one amount: a ring asks for
      // sixteen of amount 0.
      std::vector<tx_out_index> origins;
      // Groups neighbours of equal amount: amounts 0, 0, 0, 5, 0 give the runs 0 to 2, 3, and 4,
      // so three store reads. The two zero runs are not merged, which keeps positions in line with
      // res.outs.
      for (std::size_t first = 0; first < amounts.size();)
      {
        std::size_t end = first + 1;
        while (end < amounts.size() && amounts[end] == amounts[first])
          ++end;
        m_db->get_output_tx_and_index(amounts[first],
                                      std::vector<std::uint64_t>(offsets.begin() + first, offsets.begin() + end),
                                      origins);
        // The copy below reads one origin for each output of the run, so a short list would be
        // read past its end.
        if (origins.size() != end - first)
          return false;
        // i counts through the whole request while origins starts again with each run: in a run
        // that begins at 3, output 3 takes origins[0].
        for (std::size_t i = first; i < end; ++i)
          res.outs[i].txid = origins[i - first].tx_hash;
        first = end;
      }
    }
  }
  catch (const std::exception &)
  {
    return false;
  }
  return true;
}

// Looks up the global output indices of n_txes transactions stored one after another, beginning
// with tx_id; the outer vector has one entry for each of them.
bool Blockchain::get_tx_outputs_gindexs(const crypto::hash &tx_id, std::size_t n_txes,
                                        std::vector<std::vector<std::uint64_t>> &indexs) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::get_tx_outputs_gindexs");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  std::uint64_t tx_index = 0;
  if (!m_db->tx_exists(tx_id, tx_index))
  {
    MLOG_ERROR("verify", "get_tx_outputs_gindexs failed to find transaction with id = " << tx_id);
    return false;
  }
  indexs = m_db->get_tx_amount_output_indices(tx_index, n_txes);
  // indexs has already been overwritten at this point, so after this failure it holds the store's
  // answer and not the caller's old value.
  if (indexs.size() != n_txes)
  {
    MLOG_ERROR(blockchain_log, "Wrong indexs size");
    return false;
  }
  return true;
}

// The form for a single transaction. It fills a local list first, so indexs changes only on
// success.
bool Blockchain::get_tx_outputs_gindexs(const crypto::hash &tx_id, std::vector<std::uint64_t> &indexs) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::get_tx_outputs_gindexs");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  std::uint64_t tx_index = 0;
  if (!m_db->tx_exists(tx_id, tx_index))
  {
    MLOG_ERROR("verify", "get_tx_outputs_gindexs failed to find transaction with id = " << tx_id);
    return false;
  }
  std::vector<std::vector<std::uint64_t>> found = m_db->get_tx_amount_output_indices(tx_index, 1);
  if (found.size() != 1)
  {
    MLOG_ERROR(blockchain_log, "Wrong indices size");
    return false;
  }
  indexs = std::move(found.front());
  return true;
}

// For amount 0 the result holds running totals of RingCT outputs, one for each height from
// start_height to to_height, and base is the total just before start_height. Other amounts are
// left to the store. start_height is an output: the caller must read it back, as it can be later
// than from_height.
bool Blockchain::get_output_distribution(std::uint64_t amount, std::uint64_t from_height, std::uint64_t to_height,
                                         std::uint64_t &start_height, std::vector<std::uint64_t> &distribution,
                                         std::uint64_t &base) const
{
  // RingCT outputs carry amount 0 and came in with version 4, so on the test networks the count
  // can begin where that version does.
  if (amount == 0 && m_nettype != MAINNET && m_nettype != FAKECHAIN)
    start_height = m_hardfork->get_earliest_ideal_height_for_version(4);
  else
    start_height = 0;
  base = 0;
  if (to_height != 0 && to_height < from_height)
    return false;
  if (from_height > start_height)
    start_height = from_height;

  distribution.clear();
  const std::uint64_t db_height = m_db->height();
  // Heights end at db_height - 1: with 100 blocks a to_height of 99 is accepted and 100 is
  // refused. distribution is already empty by then.
  if (db_height == 0 || start_height >= db_height || to_height >= db_height)
    return false;

  if (amount != 0)
    return m_db->get_output_distribution(amount, start_height, to_height, distribution, base);

  // A range with no height in it (a start above the end) has nothing to
  // count, not even the base.
  const std::uint64_t first = start_height == 0 ? 0 : start_height - 1;
  if (first > to_height)
    return false;
  // Starts one height early to get the base. For heights 100 to 102 the store is asked for 99,
  // 100, 101 and 102.
  std::vector<std::uint64_t> heights;
  heights.reserve(to_height - first + 1);
  for (std::uint64_t h = first; h <= to_height; ++h)
    heights.push_back(h);
  distribution = m_db->get_block_cumulative_rct_outputs(heights);
  // If those four totals are 40, 42, 45 and 45, base becomes 40 and the distribution 42, 45, 45.
  // From height 0 there is no earlier block, so base stays 0 and nothing is removed.
  if (start_height > 0)
  {
    base = distribution.front();
    distribution.erase(distribution.begin());
  }
  return true;
}

std::map<std::uint64_t, std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> Blockchain::get_output_histogram(
    const std::vector<std::uint64_t> &amounts, bool unlocked, std::uint64_t recent_cutoff,
    std::uint64_t min_count) const
{
  return m_db->get_output_histogram(amounts, unlocked, recent_cutoff, min_count);
}

// A height without a block gives the null hash and no exception, so callers have to tell that
// value from a real id. Other errors are logged and thrown on.
crypto::hash Blockchain::get_block_id_by_height(std::uint64_t height) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::get_block_id_by_height");
  try
  {
    return m_db->get_block_hash_from_height(height);
  }
  catch (const BLOCK_DNE &)
  {
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(blockchain_log, "Something went wrong fetching block hash by height: " << e.what());
    throw;
  }
  catch (...)
  {
    MLOG_ERROR(blockchain_log, "Something went wrong fetching block hash by height");
    throw;
  }
  return crypto::null_hash;
}

crypto::hash Blockchain::get_pending_block_id_by_height(std::uint64_t height) const
{
  // Blocks being prepared are not read from the store. With m_prepare_height 500 and 20 blocks,
  // heights 500 to 519 come from the list and 520 goes to the store. A zero m_prepare_height turns
  // this off, and testing height against it first keeps the subtraction from wrapping.
  if (m_prepare_height && height >= m_prepare_height && height - m_prepare_height < m_prepare_nblocks)
    return get_block_hash((*m_prepare_blocks)[height - m_prepare_height]);
  return get_block_id_by_height(height);
}

// Looks in the main chain first and then among the alternatives; orphan, if given, is set to false
// for the former and true for the latter. False means that neither has the block.
bool Blockchain::get_block_by_hash(const crypto::hash &h, block &blk, bool *orphan) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::get_block_by_hash");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  try
  {
    blk = m_db->get_block(h);
    if (orphan)
      *orphan = false;
    return true;
  }
  catch (const BLOCK_DNE &)
  {
    // Alternatives are kept as blobs and parsed here. An exception thrown inside this handler is
    // not caught by the handlers after it, so it goes straight to the caller.
    blobdata blob;
    if (!m_db->get_alt_block(h, nullptr, &blob))
      return false;
    if (!parse_and_validate_block_from_blob(blob, blk))
    {
      MLOG_ERROR(blockchain_log, "Found block " << h << " in alt chain, but failed to parse it");
      throw std::runtime_error("Found block in alt chain, but failed to parse it");
    }
    if (orphan)
      *orphan = true;
    return true;
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(blockchain_log, "Something went wrong fetching block by hash: " << e.what());
    throw;
  }
  catch (...)
  {
    MLOG_ERROR(blockchain_log, "Something went wrong fetching block hash by hash");
    throw;
  }
}

bool Blockchain::have_tx(const crypto::hash &id) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::have_tx");
  return m_db->tx_exists(id);
}

crypto::hash Blockchain::get_tail_id() const
{
  MLOG_TRACE(blockchain_log, "Blockchain::get_tail_id");
  return m_db->top_block_hash();
}

// The lock makes height and hash describe the same tip. The height is the top block's own, so 100
// blocks give 99; the chain must hold a block, because the subtraction would wrap at zero.
crypto::hash Blockchain::get_tail_id(std::uint64_t &height) const
{
  MLOG_TRACE(blockchain_log, "Blockchain::get_tail_id");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  height = m_db->height() - 1;
  return m_db->top_block_hash();
}

// The number of blocks, one more than the height get_tail_id reports.
std::uint64_t Blockchain::get_current_blockchain_height() const
{
  MLOG_TRACE(blockchain_log, "Blockchain::get_current_blockchain_height");
  return m_db->height();
}

std::uint64_t Blockchain::get_total_transactions() const
{
  MLOG_TRACE(blockchain_log, "Blockchain::get_total_transactions");
  return m_db->get_tx_count();
}

bool Blockchain::for_all_key_images(std::function<bool(const crypto::key_image &)> f) const
{
  return m_db->for_all_key_images(f);
}

bool Blockchain::for_blocks_range(const std::uint64_t &h1, const std::uint64_t &h2,
                                  std::function<bool(std::uint64_t, const crypto::hash &, const block &)> f) const
{
  return m_db->for_blocks_range(h1, h2, f);
}

bool Blockchain::for_all_transactions(std::function<bool(const crypto::hash &, const transaction &)> f,
                                      bool pruned) const
{
  return m_db->for_all_transactions(f, pruned);
}

bool Blockchain::for_all_outputs(
    std::function<bool(std::uint64_t amount, const crypto::hash &tx_hash, std::uint64_t height, std::uint64_t tx_idx)>
        f) const
{
  return m_db->for_all_outputs(f);
}

bool Blockchain::for_all_outputs(std::uint64_t amount, std::function<bool(std::uint64_t height)> f) const
{
  return m_db->for_all_outputs(amount, f);
}
} // namespace cryptonote

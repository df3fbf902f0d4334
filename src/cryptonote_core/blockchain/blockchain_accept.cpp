/*
 * Takes in one block: it works out whether the block is known, extends the tip or belongs to
 * another branch, then checks it and stores it. add_new_block holds the pool and chain locks and
 * routes by prev_id; handle_block_to_main_chain checks the header, work and coinbase, gathers the
 * transactions, checks their inputs and the reward, and writes to the database. Pool transactions
 * taken on the way are owed back until the write succeeds, which a scope guard sees to. Refusals
 * return false, with the reason, where there is one, in the verification context. Listeners and
 * miners hear of a block only after it is stored.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <sstream>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "common/startup.h"
#include "crypto/pow/rx_slow_hash.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/money_format.h"
#include "cryptonote_core/blockchain/blockchain_internal.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "cryptonote_core/log_categories.h"
#include "cryptonote_core/staking/twem_native_chain_writer.h"
#include "cryptonote_core/staking/twem_staking.h"
#include "cryptonote_core/htp/vorn_htp.h"
#include "hoxa/checked_math.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
using steady = std::chrono::steady_clock;

// Counts on the steady clock, so wall clock changes do not disturb it, and cuts to whole
// milliseconds. Sums over many short steps therefore read low: a thousand steps of 0.9 ms each add
// up to 0.
std::uint64_t ms_since(steady::time_point start)
{
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - start).count());
}

using hoxa::add_overflows;

// Entry i describes entry i of block_txs. The two lists must stay in step, because the return to
// the pool pairs them by index.
struct tx_meta
{
  // Stays false for a transaction from the supplement or one merely read from the pool; pool_row
  // then keeps its defaults and nothing is given back.
  bool taken_from_pool = false;
  crypto::hash id{};
  // The pool row of a taken transaction, which it gets back on a refusal.
  txpool_tx_meta_t pool_row{};
};

using block_txs = std::vector<std::pair<transaction, blobdata>>;

// Puts the transactions a refused block took from the pool back, on every
// way out of the call including an exception: a taken transaction is in
// neither the pool nor the chain until it is.
class taken_txs_return
{
public:
  // Keeps references, so both lists must be declared before this object and outlive it. They are
  // still empty here and are read only on destruction.
  taken_txs_return(tx_memory_pool &pool, block_txs &txs, std::vector<tx_meta> &meta)
    : pool(pool), txs(txs), meta(meta)
  {
  }
  // A destructor that lets an exception out ends the process, so both handlers log and swallow
  // whatever run() throws.
  ~taken_txs_return()
  {
    if (!armed)
      return;
    try
    {
      run();
    }
    catch (const std::exception &e)
    {
      MLOG_ERROR(blockchain_log, "Failed to return taken transactions to tx_pool: " << e.what());
    }
    catch (...)
    {
      MLOG_ERROR(blockchain_log, "Failed to return taken transactions to tx_pool");
    }
  }
  // A copy would give the same transactions back twice.
  taken_txs_return(const taken_txs_return &) = delete;
  taken_txs_return &operator=(const taken_txs_return &) = delete;

  // The version goes to return_taken_tx. It may stay 0 on the earliest refusals, because no
  // transaction has been taken by then.
  void set_version(std::uint8_t v) { hf = v; }
  void disarm() { armed = false; }

private:
  // Gives back the taken transactions by index. With 3 transactions and 2 records, the last one
  // was never recorded and is dropped first, so that the lists match again.
  void run()
  {
    // A transaction left the loop between its acquisition and its record
    // only when it came from elsewhere than the pool.
    if (txs.size() == meta.size() + 1)
      txs.pop_back();
    // With any other difference, index i may join a blob to the wrong id, so nothing is returned
    // at all.
    if (txs.size() != meta.size())
    {
      MLOG_ERROR(blockchain_log, "BUG: txs_meta and txs not matching size!!!");
      return;
    }
    // A failed return is logged and the loop goes on, so one bad entry does not cost the others
    // their place in the pool.
    for (std::size_t i = 0; i < meta.size(); ++i)
    {
      if (!meta[i].taken_from_pool)
        continue;
      if (!pool.return_taken_tx(txs[i].first, meta[i].id, txs[i].second, meta[i].pool_row, hf))
        MLOG_ERROR(blockchain_log, "Failed to return taken transaction with hash: " << meta[i].id << " to tx_pool");
    }
  }

  tx_memory_pool &pool;
  block_txs &txs;
  std::vector<tx_meta> &meta;
  std::uint8_t hf = 0;
  // Armed from construction, so that every exit before the store counts as a refusal.
  bool armed = true;
};
} // namespace

// For callers without a supplement: the transactions then have to come from the pool.
bool Blockchain::add_new_block(const block &bl, block_verification_context &bvc)
{
  pool_supplement supplement;
  return add_new_block(bl, bvc, supplement);
}

bool Blockchain::add_new_block(const block &bl, block_verification_context &bvc, pool_supplement &supplement)
{
  MLOG_TRACE(blockchain_log, "Blockchain::add_new_block");
  try
  {
    // Hashed before the locks are taken, so other threads do not wait for it.
    const crypto::hash id = get_block_hash(bl);
    // Held until the handlers return, so the answers below about known blocks and the tip still
    // hold when they run. The chain mutex is recursive, which lets the handler lock it again.
    const pool_then_chain_lock locks(m_tx_pool, m_blockchain_lock);
    db_rtxn_guard rtxn(*m_db);
    // A known block also gives false, but m_already_exists tells it apart from a refusal, and a
    // running batch is not failed by it.
    if (have_block(id))
    {
      MLOG_TRACE(blockchain_log, "block with id = " << id << " already exists");
      bvc.m_already_exists = true;
      return false;
    }
    // One failure on this branch is enough: the remaining blocks of the batch are turned away
    // unchecked, with no verdict on them in bvc.
    if (m_batch_on_twem_branch && !m_batch_success)
      return false;

    if (bl.prev_id == get_tail_id())
    {
      // The handler opens its own read guard and later writes, so this read ends first.
      rtxn.stop();
      const bool res = handle_block_to_main_chain(bl, id, bvc, supplement);
      if (m_batch_on_twem_branch && !res)
        m_batch_success = false;
      return res;
    }

    bvc.m_added_to_main_chain = false;
    // Off the tip, these networks move only by rounds and branches.
    if (m_nettype == MAINNET || m_nettype == FAKECHAIN)
    {
      bvc.m_verification_failed = true;
      return false;
    }
    rtxn.stop();
    const bool res = handle_alternative_block(bl, id, bvc, supplement);
    // The alternative handler can report failure by its result or through bvc, so either one fails
    // the batch.
    if (m_batch_on_twem_branch && (!res || bvc.m_verification_failed))
      m_batch_success = false;
    return res;
  }
  catch (const std::exception &e)
  {
    {
      // The locks taken inside the try were released as the exception left it, so the chain lock
      // is needed again to touch the batch flags.
      const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
      if (m_batch_on_twem_branch)
        m_batch_success = false;
    }
    MLOG_ERROR(blockchain_log, "Exception at [add_new_block], what=" << e.what());
    bvc.m_verification_failed = true;
    return false;
  }
}

// Goes straight to the tip checks, without the known-block and batch tests of add_new_block. A
// block that does not follow the tip is refused.
bool Blockchain::handle_block_to_main_chain(const block &bl, block_verification_context &bvc)
{
  const crypto::hash id = get_block_hash(bl);
  pool_supplement supplement;
  return handle_block_to_main_chain(bl, id, bvc, supplement);
}

// Expects bvc unmarked on entry: a failure flag left over from before stops the block just ahead
// of the store. Supplement entries the block uses are moved out as it goes, so the supplement is
// not whole again after a refusal.
bool Blockchain::handle_block_to_main_chain(const block &bl, const crypto::hash &id, block_verification_context &bvc,
                                            pool_supplement &supplement)
{
  MLOG_TRACE(blockchain_log, "Blockchain::handle_block_to_main_chain");
  const steady::time_point processing_start = steady::now();
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);

  block_txs txs;
  std::vector<tx_meta> txs_meta;
  std::vector<txpool_event> events;
  // Declared before the read guard so that the read ends before anything
  // goes back to the pool.
  taken_txs_return returner(m_tx_pool, txs, txs_meta);
  db_rtxn_guard rtxn(*m_db);

  std::uint64_t top_height = 0;
  const crypto::hash top_hash = get_tail_id(top_height);
  // With the tip at 99 this is 100. After the store new_height is 101, the block count, which is
  // also the height of the next block.
  const std::uint64_t height = top_height + 1;

  if (bl.prev_id != top_hash)
  {
    MLOG_ERROR(verify_log,
               "Block with id: " << id << "\nhas wrong prev_id: " << bl.prev_id << "\nexpected: " << top_hash);
    bvc.m_verification_failed = true;
    return false;
  }

  // The plain load keeps the usual path cheap, and the exchange lets just one thread print the
  // warning. Nothing is refused here; the version check below decides that.
  if (!seen_future_version.load(std::memory_order_relaxed) && bl.major_version > m_hardfork->get_ideal_version() &&
      !seen_future_version.exchange(true, std::memory_order_relaxed))
  {
    MLOG_COLOR(el::Level::Warning, "global", el::Color::Red,
               "**********************************************************************");
    MLOG_COLOR(el::Level::Warning, "global", el::Color::Red,
               "A block was seen on the network with a version higher than the last");
    MLOG_COLOR(el::Level::Warning, "global", el::Color::Red,
               "known one. This may be an old version of the daemon, and a software");
    MLOG_COLOR(el::Level::Warning, "global", el::Color::Red,
               "update may be required to sync further. Try running: update check");
    MLOG_COLOR(el::Level::Warning, "global", el::Color::Red,
               "**********************************************************************");
  }

  // Read before the store and kept, because storing the block can move the current version on. The
  // end of the function compares the two.
  const std::uint8_t hf = m_hardfork->get_current_version();
  returner.set_version(hf);
  const bool native = hf == 17 && m_twem_branch_enabled;
  // A nonzero round difficulty serves both as the sign that a round is being written and as the
  // difficulty used below.
  const bool round_block = m_round_block_difficulty != 0;
  const bool branch_switch = m_twem_branch_switch_active;
  // Native blocks come in only through a batch on the branch or as members of a round.
  if (native && !m_batch_on_twem_branch && !round_block)
  {
    bvc.m_verification_failed = true;
    return false;
  }

  if (!m_hardfork->check(bl))
  {
    MLOG_ERROR(verify_log, "Block with id: " << id << "\nhas old version: " << static_cast<unsigned>(bl.major_version)
                                             << "\ncurrent: " << static_cast<unsigned>(hf));
    bvc.m_verification_failed = true;
    return false;
  }
  const std::uint64_t t_version = ms_since(processing_start);

  steady::time_point phase = steady::now();
  std::uint64_t median_ts = 0;
  if (!check_block_timestamp(bl, median_ts))
  {
    MLOG_ERROR(verify_log, "Block with id: " << id << "\nhas invalid timestamp: " << bl.timestamp);
    bvc.m_verification_failed = true;
    return false;
  }
  const std::uint64_t t_timestamp = ms_since(phase);

  phase = steady::now();
  difficulty_type diff = get_difficulty_for_next_block();
  const std::uint64_t t_difficulty = ms_since(phase);
  // Zero means no usable target was found. The call fails, but bvc is left unmarked, as this is no
  // verdict on the block.
  if (diff == 0)
  {
    MLOG_ERROR(blockchain_log, "!!!!!!!!! difficulty overhead !!!!!!!!!");
    return false;
  }

  phase = steady::now();
  crypto::hash pow;
  // All ones is the largest hash, so a value never computed cannot pass for work done. Round
  // blocks keep it, and the log shows it as their PoW.
  std::fill(std::begin(pow.data), std::end(pow.data), static_cast<char>(0xff));
  bool precomputed = false;
  if ((m_nettype == MAINNET || m_nettype == FAKECHAIN) && height != 0)
  {
    // Round verification already weighed the work: only the member the
    // round writer announced passes, carrying the round's difficulty.
    if (!round_block || id != m_round_block_id)
    {
      MLOG_ERROR(verify_log, "VORN block requires a complete, verified HTP round");
      bvc.m_verification_failed = true;
      bvc.m_bad_pow = true;
      return false;
    }
    // Replaces the value computed above, so the cumulative difficulty and the log use the round's
    // figure.
    diff = m_round_block_difficulty;
  }
  else
  {
    // Hashes worked out ahead are looked up by block id; the slow hash runs only when there is
    // none.
    const auto prepared = m_blocks_longhash_table.find(id);
    if (prepared != m_blocks_longhash_table.end())
    {
      pow = prepared->second;
      precomputed = true;
    }
    else
    {
      pow = get_block_longhash(this, bl, height, nullptr, 0);
    }
    if (!check_hash(pow, diff))
    {
      MLOG_ERROR(verify_log, "Block with id: " << id << "\ndoes not have enough proof of work: " << pow << " at height "
                                               << height << ", unexpected difficulty: " << difficulty_text(diff));
      bvc.m_verification_failed = true;
      bvc.m_bad_pow = true;
      return false;
    }
  }

  if (m_checkpoints.is_in_checkpoint_zone(height) && !m_checkpoints.check_block(height, id))
  {
    MLOG_ERROR(blockchain_log, "CHECKPOINT VALIDATION FAILED");
    bvc.m_verification_failed = true;
    return false;
  }
  std::uint64_t t_pow = ms_since(phase);
  // Adds the time spent ahead on hashing, so 2 ms here and 15 ms of preparation show as 17.
  if (precomputed)
    t_pow += m_prepared_pow_time_ms;
  const steady::time_point after_checkpoints = steady::now();

  if (!prevalidate_miner_transaction(bl, height, hf))
  {
    MLOG_ERROR(verify_log, "Block with id: " << id << " failed to pass prevalidation");
    bvc.m_verification_failed = true;
    return false;
  }

  // Native blocks skip this check of the whole supplement. Their transactions are checked one by
  // one in the loop, where some are exempt.
  if (!native)
  {
    tx_verification_context tvc{};
    if (!ver_non_input_consensus(supplement, tvc, hf))
    {
      MLOG_ERROR(verify_log, "Pool supplement provided for block with id: " << id << " failed to pass validation");
      bvc.m_verification_failed = true;
      return false;
    }
  }

  const std::uint64_t coinbase_weight = get_transaction_weight(bl.miner_tx);
  // Starts at the coinbase so that the sum covers the whole block: 300 with transactions of 1500
  // and 2200 gives 4000.
  std::uint64_t cumulative_block_weight = coinbase_weight;
  std::uint64_t fee_summary = 0;
  std::uint64_t pruned_txs = 0;
  // Room is reserved up front, so recording a transaction just taken from the pool does not have
  // to grow a list.
  txs.reserve(bl.tx_hashes.size());
  txs_meta.reserve(bl.tx_hashes.size());
  events.reserve(bl.tx_hashes.size());
  const std::uint64_t t_pre_txs = ms_since(after_checkpoints);

  // Where a transaction of the block may come from, in order.
  enum class source
  {
    take_pool,
    supplement,
    read_pool
  };
  // Only an ordinary block takes from the pool, then falls back on the supplement. Native and
  // round blocks and branch switches try the supplement first, and may at most read the pool, so a
  // refusal leaves them nothing to return. During a branch switch the pool is not used at all.
  std::vector<source> sources;
  if (native)
  {
    sources.push_back(source::supplement);
    if ((m_twem_staking_enabled || round_block) && !branch_switch)
      sources.push_back(source::read_pool);
  }
  else if (round_block || branch_switch)
  {
    sources.push_back(source::supplement);
    if (round_block && !branch_switch)
      sources.push_back(source::read_pool);
  }
  else
  {
    sources.push_back(source::take_pool);
    sources.push_back(source::supplement);
  }

  std::uint64_t t_exists = 0, t_acquire = 0, t_inputs = 0;
  for (const crypto::hash &tx_id : bl.tx_hashes)
  {
    phase = steady::now();
    // Asked before anything is acquired, so a transaction already on the chain is not pulled out
    // of the pool first.
    if (m_db->tx_exists(tx_id))
    {
      MLOG_ERROR(blockchain_log,
                 "Block with id: " << id << " attempting to add transaction already in blockchain with id: " << tx_id);
      bvc.m_verification_failed = true;
      return false;
    }
    t_exists += ms_since(phase);

    phase = steady::now();
    // The entry is added empty and filled in place through the two references. Until its record is
    // pushed below, a refusal has to pop it to keep the lists in step.
    txs.emplace_back();
    transaction &tx = txs.back().first;
    blobdata &blob = txs.back().second;
    std::uint64_t weight = 0, fee = 0;
    bool pruned = false, taken = false, found = false;
    txpool_tx_meta_t pool_row{};
    for (const source from : sources)
    {
      if (from == source::take_pool)
      {
        if (m_tx_pool.take_tx(tx_id, tx, blob, pool_row, true))
        {
          // The figures stored with the pool row are used as they are, not worked out again.
          weight = pool_row.weight;
          fee = pool_row.fee;
          pruned = pool_row.pruned;
          found = taken = true;
        }
      }
      else if (from == source::supplement)
      {
        const auto entry = supplement.m_txs_by_id.find(tx_id);
        if (entry != supplement.m_txs_by_id.end())
        {
          tx = entry->second.first;
          // The blob is moved out before the entry is erased. Once erased, a hash repeated in the
          // block cannot be served from the supplement again.
          blob = std::move(entry->second.second);
          supplement.m_txs_by_id.erase(entry);
          pruned = tx.pruned;
          // A pruned blob is shorter than the full transaction, so its size is not used and the
          // weight comes from the transaction itself.
          weight = pruned ? get_pruned_transaction_weight(tx) : get_transaction_weight(tx, blob.size());
          fee = get_tx_fee(tx);
          events.push_back(txpool_event{tx, tx_id, blob.size(), weight, true});
          found = true;
        }
      }
      else if (m_tx_pool.get_transaction(tx_id, blob, relay_category::all))
      {
        crypto::hash parsed_id;
        // The bytes are parsed and hashed anew, and must give the id the block names, or the block
        // fails.
        if (!parse_and_validate_tx_from_blob(blob, tx, parsed_id) || parsed_id != tx_id)
        {
          txs.pop_back();
          bvc.m_verification_failed = true;
          return false;
        }
        weight = get_transaction_weight(tx, blob.size());
        fee = get_tx_fee(tx);
        pruned = tx.pruned;
        found = true;
      }
      if (found)
        break;
    }
    if (!found)
    {
      txs.pop_back();
      // Used entries have left the supplement, so this compares what remains with the block's
      // count. For 5 hashes and an empty supplement the message is only debug; with 5 or more
      // entries left it is an error.
      if (supplement.m_txs_by_id.size() < bl.tx_hashes.size())
        MLOG_DEBUG(blockchain_log,
                   "Block with id: " << id << " has at least one unknown transaction with id: " << tx_id);
      else
        MLOG_ERROR(verify_log, "Block with id: " << id << " has at least one unknown transaction with id: " << tx_id);
      bvc.m_verification_failed = true;
      // Lets the caller tell a block whose transactions were not found from one that broke a rule.
      bvc.m_missing_txs = true;
      return false;
    }
    if (pruned)
      ++pruned_txs;

    // Set only in native blocks. It lifts the non-input check and the input check here, while the
    // limits on pruning, size and weight still apply.
    const bool staking_skip = native && twem_staking::has_native_features(tx);
    if ((native || round_block) && !taken)
    {
      tx_verification_context tvc{};
      // The overflow tests come before the sums grow. With the fee sum 10 below the 64-bit
      // maximum, a fee of 11 would wrap to 0, so the block is refused.
      const bool ok = !pruned && blob.size() <= get_max_tx_size() && weight <= get_transaction_weight_limit(hf) &&
                      (staking_skip || ver_non_input_consensus(tx, tvc, hf)) && !add_overflows(fee_summary, fee) &&
                      !add_overflows(cumulative_block_weight, weight);
      if (!ok)
      {
        txs.pop_back();
        bvc.m_verification_failed = true;
        return false;
      }
    }
    // From here the lists match again, so the refusal below does not pop: a taken transaction
    // needs its record to get back to the pool.
    txs_meta.push_back(tx_meta{taken, tx_id, pool_row});
    t_acquire += ms_since(phase);

    phase = steady::now();
    if (!staking_skip)
    {
      tx_verification_context tvc{};
      if (!check_tx_inputs(tx, tvc))
      {
        MLOG_ERROR(verify_log,
                   "Block with id: " << id << " has at least one transaction (id: " << tx_id << ") with wrong inputs.");
        // Wrong inputs are the one failure in this function that also records the block as
        // invalid.
        add_block_as_invalid(bl, id);
        MLOG_ERROR(verify_log, "Block with id " << id << " added as invalid because of wrong inputs in transactions");
        bvc.m_verification_failed = true;
        return false;
      }
    }
    t_inputs += ms_since(phase);
    fee_summary += fee;
    cumulative_block_weight += weight;
  }

  if (pruned_txs > 0)
  {
    // The chain object keeps no weights of blocks it has not validated.
    MLOG_ERROR(blockchain_log, "Block at " << height << " is pruned, but we do not have a weight for it");
    return false;
  }

  phase = steady::now();
  // The parent's running total of coins, or 0 for the first block.
  std::uint64_t generated = height ? m_db->get_block_already_generated_coins(height - 1) : 0;
  std::uint64_t base = 0;
  if (!native)
  {
    if (!validate_miner_transaction(bl, cumulative_block_weight, fee_summary, base, generated,
                                    bvc.m_partial_block_reward, m_hardfork->get_current_version()))
    {
      MLOG_ERROR(verify_log, "Block with id: " << id << " has incorrect miner transaction");
      bvc.m_verification_failed = true;
      return false;
    }
    // A round block is refused if the total would overflow, while any other block stops at the cap
    // below.
    if (round_block)
    {
      if (add_overflows(generated, base))
      {
        bvc.m_verification_failed = true;
        return false;
      }
      generated += base;
    }
    else if (generated < generated_coins_cap)
    {
      // Adds no more than the room left: with a cap of 100, a total of 95 and a base of 8, it adds
      // 5.
      generated += std::min(base, generated_coins_cap - generated);
    }
  }
  else
  {
    bvc.m_partial_block_reward = false;
    // The subsidy the parent's counters allow; the writer mints it.
    twem_policy::counters parent = m_db->get_block_twem_policy_counters(height - 1);
    // Works on a local copy of the counters, so the subsidy is learned without storing anything.
    if (!twem_policy::mint_subsidy(parent, base))
    {
      bvc.m_verification_failed = true;
      return false;
    }
  }
  const std::uint64_t t_coins = ms_since(phase);

  // The parent's sum plus this block's own: 5000 and 120 give 5120. The first block has only its
  // own.
  difficulty_type cumulative_difficulty = diff;
  if (height != 0)
    cumulative_difficulty += m_db->get_block_cumulative_difficulty(height - 1);

  std::uint64_t processing_ms = ms_since(processing_start);
  if (precomputed)
    processing_ms += m_prepared_pow_time_ms;
  rtxn.stop();
  phase = steady::now();

  // Stops a block that some step marked as failed without returning.
  if (bvc.m_verification_failed)
  {
    MLOG_ERROR(blockchain_log, "Blocks that failed verification should not reach here");
    return false;
  }

  std::uint64_t new_height = 0;
  try
  {
    const std::uint64_t long_term_block_weight = get_next_long_term_block_weight(cumulative_block_weight);
    if (!native)
    {
      m_db->add_block(std::make_pair(bl, block_to_blob(bl)), cumulative_block_weight, long_term_block_weight,
                      cumulative_difficulty, generated, txs);
      new_height = m_db->height();
    }
    else
    {
      // The writer takes bare transactions, so the blobs are left out.
      std::vector<transaction> plain;
      plain.reserve(txs.size());
      for (const auto &entry : txs)
        plain.push_back(entry.first);
      const std::uint64_t mana = round_block ? vorn_htp::verified_mana_amount(bl) : 0;
      // The cast to a reference throws when the database is not LMDB, and the handler below turns
      // that into a failed block.
      twem_staking::native_chain_writer::store_validated_in_batch(
          dynamic_cast<BlockchainLMDB &>(*m_db), m_nettype, bl, plain, cumulative_block_weight,
          m_current_block_weight_median, long_term_block_weight, cumulative_difficulty, m_hardfork, mana);
      new_height = m_db->height();
      // The writer settles the coin total for native blocks, so it is read back from the row just
      // stored; miners are sent this figure.
      generated = m_db->get_block_already_generated_coins(height);
      // Native transactions were never taken out, so those still in the pool are noted for a later
      // flush.
      if (m_twem_staking_enabled && !round_block)
        for (const crypto::hash &tx_id : bl.tx_hashes)
          if (m_db->txpool_has_tx(tx_id, relay_category::all))
            m_deferred_flush_tx_hashes.push_back(tx_id);
    }
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(blockchain_log, "Error adding block with hash: " << id << " to blockchain, what = " << e.what());
    // Cleared for a failed write on every path, not just in a branch batch. The guard then returns
    // the taken transactions.
    m_batch_success = false;
    bvc.m_verification_failed = true;
    return false;
  }
  // Has to follow the store at once: the transactions are now on the chain, and an exception
  // further down would otherwise put them back in the pool as well.
  returner.disarm();
  const std::uint64_t t_store = ms_since(phase);

  // Runs ahead of the early returns below, so round members and branch switches update the limit
  // too.
  update_next_cumulative_weight_limit();

  std::string pow_text;
  {
    std::ostringstream s;
    s << pow;
    pow_text = s.str();
  }
  MLOG_INFO(blockchain_log, "+++++ BLOCK SUCCESSFULLY ADDED\nid:\t"
                                << id << "\nPoW:\t" << pow_text << "\nHEIGHT " << new_height - 1 << ", difficulty:\t"
                                << difficulty_text(diff) << "\nblock reward: " << print_money(fee_summary + base) << "("
                                << print_money(base) << " + " << print_money(fee_summary) << "), coinbase_weight: "
                                << coinbase_weight << ", cumulative weight: " << cumulative_block_weight << ", "
                                << processing_ms << "(" << t_difficulty << "/" << t_pow << ")ms");
  if (m_show_time_stats)
    MLOG_INFO(blockchain_log, "Height: " << new_height << " coinbase weight: " << coinbase_weight
                                         << " cumm: " << cumulative_block_weight << " p/t: " << processing_ms << " ("
                                         << t_difficulty << "/" << t_pow << "/" << t_version << "/" << t_timestamp
                                         << "/" << t_pre_txs << "/" << t_exists << "/" << t_acquire << "/" << t_inputs
                                         << "/" << 0 << "/" << t_coins << "/" << t_store << ")ms");

  bvc.m_added_to_main_chain = true;
  ++m_sync_counter;

  // The round writer tells the pool, miners and listeners once per round.
  if (round_block)
    return true;

  // A branch switch does not tell the pool about each block, and leaves before the notifications
  // below.
  if (!branch_switch)
    m_tx_pool.on_blockchain_inc(new_height, id);
  get_difficulty_for_next_block();
  invalidate_block_template_cache();
  if (branch_switch)
    return true;

  const std::uint8_t new_hf = m_hardfork->get_current_version();
  // If this block moved the version, say from 16 to 17, what the pool accepted under the old rules
  // is validated again. The first block is left out.
  if (new_hf != hf && new_height != 1)
  {
    MLOG_INFO("global", "Validating txpool for v" << static_cast<unsigned>(new_hf));
    m_tx_pool.validate(new_hf);
  }

  // new_height is the height of the next block, so miners get the seed for the block they will
  // work on.
  const crypto::hash seed_hash = get_block_id_by_height(rx_seedheight(new_height));
  // Sent only now, so listeners do not hear of transactions from a refused block. This is the last
  // use of the list, hence the move.
  notify_txpool_event(std::move(events));
  send_miner_notifications(new_height, seed_hash, id, generated);
  // Notifiers get the height of this block, one below new_height, and a span holding just this
  // block.
  for (const block_notify_t &notifier : m_block_notifiers)
    notifier(new_height - 1, hoxa::span<const block>(&bl, 1));
  if (m_hardfork->get_current_version() > 11)
    rx_set_main_seedhash(seed_hash.data, tools::get_max_concurrency());
  return true;
}
} // namespace cryptonote

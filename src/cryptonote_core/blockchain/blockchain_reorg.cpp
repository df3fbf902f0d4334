// Blocks off the tip on testnet and stagenet: kept as alternatives, and the
// main chain moved onto a branch once it outweighs the main chain or carries
// a checkpoint, with the old chain restored when a branch block fails.
#include <cstring>
#include <mutex>
#include <string>

#include "common/startup.h"
#include "crypto/pow/rx_slow_hash.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/blockchain/blockchain_internal.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "cryptonote_core/log_categories.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// Connects one block to the tip; a store error while reading counts as a
// refusal so the caller can restore the chain it popped.
bool connect_block(Blockchain &chain, const block &b)
{
  block_verification_context bvc{};
  try
  {
    // A true return does not by itself mean that the block joined the main chain, so the flag is
    // required as well.
    return chain.handle_block_to_main_chain(b, bvc) && bvc.m_added_to_main_chain;
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(blockchain_log, "Error connecting block " << get_block_hash(b) << ": " << e.what());
    return false;
  }
}
} // namespace

// Checks a block that does not extend the tip, stores it as an alternative and switches chains if
// its branch wins. Its row is written after the checks, though transactions from the supplement
// may have entered the pool by then. True can mean switched, stored or orphaned, so the caller
// must read bvc to tell them apart.
bool Blockchain::handle_alternative_block(const block &b, const crypto::hash &id, block_verification_context &bvc,
                                          pool_supplement &supplement)
{
  MLOG_TRACE(blockchain_log, "Blockchain::handle_alternative_block");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  m_timestamps_and_difficulties_height = 0;
  m_reset_timestamps_and_difficulties_height = true;

  // This height is the block's own claim, read from its miner transaction. It serves the early
  // checks; from bei on, the height worked out from the parent is used.
  const std::uint64_t block_height = get_block_height(b);
  if (block_height == 0)
  {
    MLOG_ERROR(verify_log, "Block with id: " << id << " (as alternative), but miner tx says height is 0.");
    bvc.m_verification_failed = true;
    return false;
  }
  const std::uint64_t chain_height = m_db->height();
  if (!m_checkpoints.is_alternative_block_allowed(chain_height, block_height))
  {
    MLOG_ERROR(verify_log, "Block with id: " << id << "\n can't be accepted for alternative chain, block height: "
                                             << block_height << "\n blockchain height: " << chain_height);
    bvc.m_verification_failed = true;
    return false;
  }
  const std::uint8_t version = m_hardfork->get_ideal_version(block_height);
  if (!m_hardfork->check_for_height(b, block_height))
  {
    MLOG_INFO(blockchain_log, "Block with id: " << id << "\nhas old version for height " << block_height);
    bvc.m_verification_failed = true;
    return false;
  }

  alt_block_data_t parent_data{};
  const bool parent_in_alt = m_db->get_alt_block(b.prev_id, &parent_data, nullptr);
  std::uint64_t parent_main_height = 0;
  const bool parent_in_main = m_db->block_exists(b.prev_id, &parent_main_height);
  // An orphan returns true although nothing is stored; m_marked_as_orphaned is what tells the
  // caller.
  if (!parent_in_alt && !parent_in_main)
  {
    bvc.m_marked_as_orphaned = true;
    MLOG_ERROR(verify_log, "Block recognized as orphaned and rejected, id = "
                               << id << ", height " << block_height << ", parent in alt " << parent_in_alt
                               << ", parent in main " << parent_in_main << " (parent " << b.prev_id << ", current top "
                               << get_tail_id() << ", chain height " << chain_height << ")");
    return true;
  }

  // Filled with the branch from the split up to the parent, lowest block first. It stays empty
  // when the parent is on the main chain, and the code below uses that to choose where the
  // parent's values come from.
  std::list<block_extended_info> alt_chain;
  std::vector<std::uint64_t> timestamps;
  if (!build_alt_chain(b.prev_id, alt_chain, timestamps, bvc))
    return false;

  block_extended_info bei;
  bei.bl = b;
  // A parent at main chain height 100 gives 101; a parent on a branch supplies its height from its
  // stored row.
  bei.height = (alt_chain.empty() ? m_db->get_block_height(b.prev_id) : parent_data.height) + 1;
  const std::uint64_t reward = get_outs_money_amount(b.miner_tx);
  const std::uint64_t prev_coins =
      alt_chain.empty() ? m_db->get_block_already_generated_coins(bei.height - 1) : parent_data.already_generated_coins;
  // Adds up to the cap and no further, comparing by subtraction so that the sum cannot overflow.
  // With a cap of 100 and 90 coins so far, a reward of 5 gives 95 and a reward of 20 gives 100.
  bei.already_generated_coins = prev_coins < generated_coins_cap && reward < generated_coins_cap - prev_coins
                                    ? prev_coins + reward
                                    : generated_coins_cap;

  std::uint64_t median_ts = 0;
  if (!check_block_timestamp(timestamps, b, median_ts))
  {
    MLOG_ERROR(verify_log,
               "Block with id: " << id << "\n for alternative chain, has invalid timestamp: " << b.timestamp);
    bvc.m_verification_failed = true;
    return false;
  }

  // A mismatch with a checkpoint ends here, so a true is_checkpoint means the id matched one. It
  // forces the switch further down, whatever the work on either side.
  bool is_checkpoint = false;
  if (!m_checkpoints.check_block(bei.height, id, is_checkpoint))
  {
    MLOG_ERROR(blockchain_log, "CHECKPOINT VALIDATION FAILED");
    bvc.m_verification_failed = true;
    return false;
  }

  // Worked out from the branch's own blocks, because its timestamps and difficulties may differ
  // from those of the main chain after the split.
  const difficulty_type current_diff = get_next_difficulty_for_alternative_chain(alt_chain, bei);
  if (!current_diff)
  {
    MLOG_ERROR(blockchain_log, "!!!!!!! DIFFICULTY OVERHEAD !!!!!!!");
    return false;
  }

  crypto::hash proof_of_work;
  // Starts from the largest possible value, so that a hash left unfilled would not pass for good
  // work.
  std::memset(proof_of_work.data, 0xff, sizeof(proof_of_work.data));
  if (b.major_version <= 11)
  {
    get_block_longhash(this, bei.bl, proof_of_work, bei.height, nullptr, 0);
  }
  else
  {
    // RandomX is keyed by the id of the block at seed_height. If the branch already covers that
    // height, the id must come from the branch, since the main chain has another block there.
    const std::uint64_t seed_height = rx_seedheight(bei.height);
    crypto::hash seed_hash{};
    if (!alt_chain.empty() && seed_height >= alt_chain.front().height)
    {
      for (const block_extended_info &entry : alt_chain)
      {
        // The id is read from the next block's prev_id, which spares hashing the seed block: for
        // seed height 2048 the entry at 2049 supplies it.
        if (entry.height == seed_height + 1)
        {
          seed_hash = entry.bl.prev_id;
          break;
        }
      }
    }
    else
    {
      seed_hash = get_block_id_by_height(seed_height);
    }
    get_altblock_longhash(bei.bl, proof_of_work, seed_hash);
  }
  if (!check_hash(proof_of_work, current_diff))
  {
    MLOG_ERROR(verify_log, "Block with id: " << id << "\n for alternative chain, does not have enough proof of work: "
                                             << proof_of_work
                                             << "\n expected difficulty: " << difficulty_text(current_diff));
    bvc.m_verification_failed = true;
    bvc.m_bad_pow = true;
    return false;
  }

  if (!prevalidate_miner_transaction(b, bei.height, version))
  {
    MLOG_ERROR(verify_log, "Block with id: " << id << " (as alternative) has incorrect miner transaction.");
    bvc.m_verification_failed = true;
    return false;
  }

  // Read before a switch can pop blocks, as this is the total the branch has to beat.
  const difficulty_type main_chain_cumulative_difficulty = m_db->get_block_cumulative_difficulty(m_db->height() - 1);
  bei.cumulative_difficulty = alt_chain.empty() ? m_db->get_block_cumulative_difficulty(bei.height - 1)
                                                : alt_chain.back().cumulative_difficulty;
  // Both cases above give the parent's total; a parent at 1000 and a difficulty of 50 make 1050.
  bei.cumulative_difficulty += current_diff;

  // The supplement holds transactions that came along with the block. They are verified as a group
  // before the first of them is put into the pool.
  tx_verification_context supplement_tvc{};
  if (!ver_non_input_consensus(supplement, supplement_tvc, version))
  {
    MLOG_ERROR(verify_log, "Transaction pool supplement verification failure for alt block " << id);
    bvc.m_verification_failed = true;
    return false;
  }
  {
    // One hold of the pool lock covers both adding the supplement and weighing the block, so a
    // transaction just added cannot be taken out by another thread in between.
    const std::lock_guard<tx_memory_pool> pool_lock(m_tx_pool);
    for (auto &entry : supplement.m_txs_by_id)
    {
      const crypto::hash &txid = entry.first;
      transaction &tx = entry.second.first;
      const blobdata &blob = entry.second.second;
      if (m_tx_pool.have_tx(txid, relay_category::broadcasted_or_unrelayed) || m_db->tx_exists(txid))
        continue;
      tx_verification_context tvc{};
      const std::uint64_t weight = get_transaction_weight(tx, blob.size());
      // Both the return value and the flag are tested, and either one showing a failure rejects
      // the block.
      if (!m_tx_pool.add_tx(tx, txid, blob, weight, tvc, relay_method::block, true, version, version) ||
          tvc.m_verification_failed)
      {
        MLOG_ERROR(verify_log,
                   "Transaction " << txid << " in pool supplement failed to enter main pool for alt block " << id);
        bvc.m_verification_failed = true;
        return false;
      }
      if (tvc.m_added_to_pool)
        notify_txpool_event({txpool_event{tx, txid, blob.size(), weight, true}});
    }
    // Its transactions are now in the pool or the chain. The version mark is reset too, so the
    // emptied supplement does not pass for a verified one.
    supplement.m_txs_by_id.clear();
    supplement.m_verified_hf_version = 0;

    // Adds the miner transaction and the listed ones: 300 for the miner, 1500 from the pool and
    // 2000 from the store make 3800. A single transaction found in neither place sets the sum to 0
    // and ends the loop.
    bei.block_weight = get_transaction_weight(b.miner_tx);
    for (const crypto::hash &txid : b.tx_hashes)
    {
      if (m_tx_pool.have_tx(txid, relay_category::broadcasted_or_unrelayed))
      {
        tx_memory_pool::tx_details details;
        if (!m_tx_pool.get_transaction_info(txid, details, true))
        {
          MLOG_ERROR(verify_log, "Transaction is in the txpool, but metadata not found");
          bvc.m_verification_failed = true;
          return false;
        }
        bei.block_weight += details.weight;
        continue;
      }
      // A transaction already in the main chain may have left the pool; its pruned form in the
      // store is enough to work out the weight.
      blobdata pruned_blob;
      if (m_db->get_pruned_tx_blob(txid, pruned_blob))
      {
        transaction tx;
        if (!parse_and_validate_tx_base_from_blob(pruned_blob, tx))
        {
          MLOG_ERROR(verify_log, "Block with id: " << id << " (as alternative) refers to unparsable transaction hash "
                                                   << txid << ".");
          bvc.m_verification_failed = true;
          return false;
        }
        bei.block_weight += get_pruned_transaction_weight(tx);
        continue;
      }
      // Unknown here: the weight is learnt when the block is connected.
      bei.block_weight = 0;
      break;
    }
  }

  // A block that is already stored goes through the checks above again and is turned away here,
  // without being marked as failed.
  if (m_db->get_alt_block(id, nullptr, nullptr))
  {
    MLOG_ERROR(blockchain_log, "insertion of new alternative block returned as it already exists");
    return false;
  }
  alt_block_data_t data{};
  data.height = bei.height;
  data.cumulative_weight = bei.block_weight;
  // The 128-bit total is stored as two halves: 2^64 + 5 becomes low 5 and high 1.
  data.cumulative_difficulty_low = static_cast<std::uint64_t>(bei.cumulative_difficulty);
  data.cumulative_difficulty_high = static_cast<std::uint64_t>(bei.cumulative_difficulty >> 64);
  data.already_generated_coins = bei.already_generated_coins;
  m_db->add_alt_block(id, data, block_to_blob(b));
  // The list now runs from the split to the new block, so front() below is valid even when the
  // parent was on the main chain.
  alt_chain.push_back(bei);

  bool switched = false;
  if (is_checkpoint)
  {
    MLOG_INFO(global_log, "###### REORGANIZE on height: " << alt_chain.front().height << " of " << m_db->height() - 1
                                                          << ", checkpoint is found in alternative chain on height "
                                                          << bei.height);
    // True drops the old chain's blocks instead of keeping them as alternatives, so they cannot
    // compete with the checkpointed branch.
    switched = switch_to_alternative_blockchain(alt_chain, true);
  }
  else if (main_chain_cumulative_difficulty < bei.cumulative_difficulty)
  {
    // The branch needs strictly more work: against a main chain of 1000, a branch of 1000 stays an
    // alternative and one of 1001 takes over.
    MLOG_INFO(global_log, "###### REORGANIZE on height: "
                              << alt_chain.front().height << " of " << m_db->height() - 1 << " with cum_difficulty "
                              << difficulty_text(main_chain_cumulative_difficulty)
                              << "\n alternative blockchain size: " << alt_chain.size() << " with cum_difficulty "
                              << difficulty_text(bei.cumulative_difficulty));
    switched = switch_to_alternative_blockchain(alt_chain, false);
  }
  else
  {
    MLOG_INFO(global_log, "----- BLOCK ADDED AS ALTERNATIVE ON HEIGHT " << bei.height << "\nid:\t" << id << "\nPoW:\t"
                                                                        << proof_of_work << "\ndifficulty:\t"
                                                                        << difficulty_text(current_diff));
    // Being stored counts as success, but m_added_to_main_chain is not set.
    return true;
  }

  if (switched)
    bvc.m_added_to_main_chain = true;
  else
    bvc.m_verification_failed = true;
  return switched;
}

// Moves the main chain onto alt_chain, which must be ordered from the first block after the split
// to the new tip. It pops down to the split, connects the branch block by block, and puts the old
// chain back if one is refused. Alternative rows and listeners are dealt with after the whole
// branch is connected.
bool Blockchain::switch_to_alternative_blockchain(std::list<block_extended_info> &alt_chain,
                                                  bool discard_disconnected_chain)
{
  MLOG_TRACE(blockchain_log, "Blockchain::switch_to_alternative_blockchain");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  m_timestamps_and_difficulties_height = 0;
  m_reset_timestamps_and_difficulties_height = true;

  if (alt_chain.empty())
  {
    MLOG_ERROR(blockchain_log, "switch_to_alternative_blockchain: empty chain passed");
    return false;
  }
  const crypto::hash split_parent = alt_chain.front().bl.prev_id;
  // Without this block in the main chain the loop below would not find its end and would pop down
  // to the genesis block, where the pop throws.
  if (!m_db->block_exists(split_parent))
  {
    MLOG_ERROR(blockchain_log,
               "Attempting to move to an alternate chain, but it doesn't appear to connect to the main chain!");
    return false;
  }

  std::list<block> disconnected_chain;
  // push_front keeps the popped blocks in ascending order: popping 12, 11 and 10 leaves 10, 11,
  // 12, the order in which they can be connected again.
  while (m_db->top_block_hash() != split_parent)
    disconnected_chain.push_front(pop_block_from_blockchain());

  // The limit still reflects the old tip and has to match the shortened chain before the first
  // branch block is checked.
  update_next_cumulative_weight_limit();
  // With the split parent as tip, this is both the number of shared blocks and the height of the
  // first branch block.
  const std::uint64_t split_height = m_db->height();

  for (auto it = alt_chain.begin(); it != alt_chain.end(); ++it)
  {
    if (connect_block(*this, it->bl))
      continue;
    MLOG_ERROR(blockchain_log, "Failed to switch to alternative blockchain");
    // The old chain is restored before any row is removed. If B fails in a branch A, B, C, the
    // rows of B and C go while A remains an alternative.
    rollback_blockchain_switching(disconnected_chain, split_height);
    // The failed block and what builds on it can never connect.
    for (; it != alt_chain.end(); ++it)
      m_db->remove_alt_block(get_block_hash(it->bl));
    return false;
  }

  if (!discard_disconnected_chain)
  {
    // Ascending order matters here: the first old block hangs from the split block and each later
    // one from the block before it. A failure is only logged, because the switch itself is already
    // done.
    for (const block &old : disconnected_chain)
    {
      block_verification_context bvc{};
      pool_supplement empty;
      if (!handle_alternative_block(old, get_block_hash(old), bvc, empty))
        MLOG_ERROR(blockchain_log, "Failed to push ex-main chain blocks to alternative chain ");
    }
  }

  // These blocks are in the main chain now; leaving their rows would list them as alternatives
  // too.
  for (const block_extended_info &bei : alt_chain)
    m_db->remove_alt_block(get_block_hash(bei.bl));

  m_hardfork->reorganize_from_chain_height(split_height);

  const std::uint64_t new_height = m_db->height();
  if (m_reorg_notify)
  {
    // notify receives bare pointers and a closing nullptr, so the strings need names that outlive
    // the call. A split at 100 with three blocks added and two removed sends 100 for %s, 103 for
    // %h, 3 for %n and 2 for %d.
    const std::string split = std::to_string(split_height);
    const std::string height = std::to_string(new_height);
    const std::string added = std::to_string(new_height - split_height);
    const std::string removed = std::to_string(disconnected_chain.size());
    m_reorg_notify->notify("%s", split.c_str(), "%h", height.c_str(), "%n", added.c_str(), "%d", removed.c_str(),
                           nullptr);
  }

  // Taken from the new chain after the switch, because the seed height may lie above the split.
  const crypto::hash seed_hash = get_block_id_by_height(rx_seedheight(new_height));
  crypto::hash tip_id;
  if (get_block_hash(alt_chain.back().bl, tip_id))
    send_miner_notifications(new_height, seed_hash, tip_id, alt_chain.back().already_generated_coins);
  else
    MLOG_ERROR(blockchain_log, "Failed to get block hash of an alternative chain's tip");

  // Block listeners heard each branch block as it was connected, at its
  // height from the split: a second round here would repeat them.

  if (m_hardfork->get_current_version() > 11)
    rx_set_main_seedhash(seed_hash.data, tools::get_max_concurrency());

  MLOG_INFO(global_log,
            "REORGANIZE SUCCESS! on height: " << split_height << ", new blockchain size: " << m_db->height());
  return true;
}

// Undoes a switch that stopped half way: pops the branch blocks that did connect, then connects
// original_chain, which must be in ascending order and start at rollback_height.
bool Blockchain::rollback_blockchain_switching(std::list<block> &original_chain, std::uint64_t rollback_height)
{
  MLOG_TRACE(blockchain_log, "Blockchain::rollback_blockchain_switching");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  if (m_db->height() < rollback_height)
    return true;
  m_timestamps_and_difficulties_height = 0;
  m_reset_timestamps_and_difficulties_height = true;

  // The block that failed was not added, so this removes just the branch blocks before it, and
  // nothing if the first one failed.
  while (m_db->height() > rollback_height)
    pop_block_from_blockchain();

  update_next_cumulative_weight_limit();
  // The fork state has to match the split before the old blocks are checked against it; the second
  // call below brings it in line with the restored chain.
  m_hardfork->reorganize_from_chain_height(rollback_height);

  for (const block &b : original_chain)
  {
    if (!connect_block(*this, b))
    {
      MLOG_ERROR(blockchain_log, "PANIC! failed to add (again) block while chain switching during the rollback!");
      // Later blocks build on the one that failed, so there is no point in trying them; the chain
      // ends at the last block that connected.
      return false;
    }
  }

  m_hardfork->reorganize_from_chain_height(rollback_height);
  MLOG_INFO(blockchain_log, "Rollback to height " << rollback_height << " was successful.");
  if (!original_chain.empty())
    MLOG_INFO(blockchain_log, "Restoration to previous blockchain successful as well.");
  return true;
}
} // namespace cryptonote

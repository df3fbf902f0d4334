/*
 * Writes one version 17 block to the LMDB chain, along with the stake locks and emission counters
 * it changes, inside a single write transaction. write_block recomputes weight, fees, subsidy and
 * hashes from re-parsed transactions, compares them with what the caller and the coinbase claim,
 * and only then stores the transactions, settles claims, reserves deposits and writes the block
 * metadata. A failed check throws, and the functions around write_block deal with the open
 * transaction. store opens and closes a transaction of its own, while the batch functions work
 * inside one the caller holds.
 */
#include "cryptonote_core/staking/twem_native_chain_writer.h"

#include <sodium/crypto_verify_32.h>

#include <cstring>
#include <unordered_set>

#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/staking/twem_staking_chain.h"
#include "hoxa/checked_math.h"
#include "ringct/rctOps.h"

namespace cryptonote::twem_staking
{
namespace
{
namespace tp = twem_policy;
using native_chain_writer::require;

constexpr std::uint8_t native_version = 17;
constexpr std::uint64_t coinbase_unlock_window = 60;
constexpr std::uint64_t max_coinbase_extra = 1060;
constexpr std::uint64_t main_network_fork_height = 10000;

tp::hash32 bytes_of(const crypto::hash &h)
{
  tp::hash32 out;
  std::memcpy(out.data(), h.data, 32);
  return out;
}

// Tests before adding, so sum keeps its old value when the addition would wrap and this throws.
void add_checked(std::uint64_t &sum, std::uint64_t value)
{
  require(!hoxa::add_overflows(sum, value), "Native storage amount overflow");
  sum += value;
}

// The transaction as it travels: serialized and parsed back.
std::pair<transaction, blobdata> canonical(const transaction &tx)
{
  // Hash, weight and fee are later taken from the parsed copy, so they describe the very bytes
  // that get stored and not leftover state of the object in memory.
  blobdata blob = tx_to_blob(tx);
  transaction copy;
  require(parse_and_validate_tx_from_blob(blob, copy), "Invalid native storage transaction encoding");
  return {std::move(copy), std::move(blob)};
}

// Holds a stored lock against the deposit the chain itself recorded, so that a lock entry alone is
// not enough for a claim. Height, principal, term, owner key, commitment and output index must all
// agree; a mismatch throws, as it means the database contradicts itself.
void check_claim_origin(const BlockchainLMDB &db, const crypto::hash &deposit_txid, std::uint64_t output_index,
                        const tp::stored_lock &lock)
{
  std::uint64_t tx_id = 0;
  require(db.tx_exists(deposit_txid, tx_id) && db.get_tx_block_height(deposit_txid) == lock.opened_height,
          "Stake lock does not match its transaction height");
  const transaction tx = db.get_pruned_tx(deposit_txid);
  // Bounds output_index for both arrays, vout and outPk, before either is read.
  require(tx.version == 2 && output_index < tx.vout.size() && output_index < tx.rct_signatures.outPk.size(),
          "Invalid stake origin transaction");
  const tx_out &out = tx.vout[output_index];
  const auto *stake = std::get_if<txout_to_stake>(&out.target);
  require(out.amount == 0 && stake != nullptr, "Stake origin is not a stake anchor");
  require(stake->principal == lock.principal && stake->term_days == lock.term_days &&
              std::memcmp(stake->key.data, lock.owner.data(), 32) == 0,
          "Stake lock differs from its transaction output");
  // zeroCommit uses a fixed, public blinding factor, so anyone can recompute the commitment from
  // the principal, and equality shows that it commits to exactly that amount.
  const rct::key expected = rct::zeroCommit(stake->principal);
  require(crypto_verify_32(tx.rct_signatures.outPk[output_index].mask.bytes, expected.bytes) == 0,
          "Stake origin has an inconsistent commitment");
  const auto indices = db.get_tx_amount_output_indices(tx_id, 1);
  // One transaction was asked for, so one list must come back, with an entry per output.
  // UINT64_MAX is the entry expected for a stake anchor, which has no place among the ordinary
  // outputs.
  require(indices.size() == 1 && indices[0].size() == tx.vout.size() && indices[0][output_index] == UINT64_MAX,
          "Stake origin is indexed as an ordinary output");
}

// The parent's counters, writing the parent's snapshot from legacy counters
// when the parent predates the fork and has none.
tp::counters parent_counters(BlockchainLMDB &db, std::uint64_t parent, const crypto::hash &tip)
{
  // Needs an open write transaction, because it may store a snapshot. A parent above version 16
  // must already have one; for an older parent the counters come from legacy data and any matching
  // snapshot must agree with them.
  const std::uint64_t generated = db.get_block_already_generated_coins(parent);
  const native_write_access access(db);
  MDB_txn *txn = access.write_txn();
  std::optional<tp::snapshot> snapshot;
  const auto key = tp::height_key(parent);
  if (db.m_twem_policy.tables_open)
  {
    MDB_val k{key.size(), const_cast<std::uint8_t *>(key.data())}, v;
    const int r = mdb_get(txn, db.m_twem_policy.states, &k, &v);
    // A missing entry is a normal case and leaves snapshot empty; any other error goes to
    // db_check.
    if (r != MDB_NOTFOUND)
    {
      tp::db_check(r, "Read TWEM emission snapshot");
      snapshot = tp::decode_snapshot(v);
    }
  }
  // Entries are keyed by height alone, so the block hash tells whether this one belongs to the
  // current tip or to another block once stored at that height.
  const bool matching = snapshot && snapshot->block_hash == bytes_of(tip);
  const block parent_block = db.get_top_block();
  if (parent_block.major_version > 16)
  {
    require(matching, "Missing canonical post-fork native storage counters");
    return snapshot->counters;
  }

  tp::counters legacy;
  if (!db.mainnet_policy())
  {
    // The range test keeps the subtraction from wrapping. A total of genesis_amount + 500 gives
    // original_mined 500, and the other counters keep their initial values.
    if (generated < genesis_amount || generated > generated_coins_cap)
      throw tp::storage_error("Invalid legacy emission total");
    legacy.original_mined = generated - genesis_amount;
  }
  else
  {
    legacy = db.get_block_twem_policy_counters(parent);
  }
  if (matching)
  {
    require(snapshot->counters == legacy, "Inconsistent legacy parent counters");
    return legacy;
  }
  if (!db.m_twem_policy.tables_open)
    throw tp::storage_error("TWEM policy tables are not open");
  const auto value = tp::encode(tp::snapshot{bytes_of(tip), bytes_of(parent_block.prev_id), legacy});
  MDB_val k{key.size(), const_cast<std::uint8_t *>(key.data())};
  MDB_val v{value.size(), const_cast<std::uint8_t *>(value.data())};
  // Flag 0 lets the put replace an entry left by a different block at this height. It belongs to
  // the same write transaction as the block, so it vanishes if that is aborted.
  tp::db_check(mdb_put(txn, db.m_twem_policy.states, &k, &v, 0), "Write TWEM emission snapshot");
  return legacy;
}

bool coinbase_shape_ok(const transaction &miner, std::uint64_t height)
{
  // The height bound comes first so that height + 60 below cannot wrap. A coinbase at height 10000
  // must carry unlock_time 10060.
  if (miner.version != 2 || miner.vin.size() != 1 || height > UINT64_MAX - coinbase_unlock_window)
    return false;
  const auto *gen = std::get_if<txin_gen>(&miner.vin[0]);
  return gen != nullptr && gen->height == height && miner.unlock_time == height + coinbase_unlock_window &&
         !miner.vout.empty() && miner.signatures.empty() && miner.rct_signatures.type == rct::type_none &&
         miner.extra.size() <= max_coinbase_extra;
}

// Adds up what the coinbase pays out, for comparison with what is due. Each output must show a
// nonzero amount and a usable one-time key, so a stake anchor is refused here.
std::uint64_t coinbase_total(const transaction &miner)
{
  std::uint64_t total = 0;
  for (const tx_out &out : miner.vout)
  {
    crypto::public_key key;
    const bool keyed = std::holds_alternative<txout_to_key>(out.target) ||
                       std::holds_alternative<txout_to_tagged_key>(out.target);
    require(out.amount != 0 && keyed && get_output_public_key(out, key) && valid_owner(key),
            "Invalid native storage coinbase output");
    add_checked(total, out.amount);
  }
  return total;
}
}  // namespace

namespace native_chain_writer
{
void require(bool condition, const char *message)
{
  if (!condition)
    throw DB_ERROR(message);
}

// Returns false only when there is no lock for the output, leaving record untouched. A lock that
// disagrees with its deposit throws instead.
bool lookup_claim(const BlockchainLMDB &db, const crypto::hash &deposit_txid, std::uint64_t output_index,
                  stake_record &record)
{
  tp::stored_lock lock;
  if (!db.get_twem_stake_lock(outpoint(deposit_txid, output_index), lock))
    return false;
  check_claim_origin(db, deposit_txid, output_index, lock);
  record = record_of(lock);
  return true;
}

// Expects the caller to have opened the write transaction and neither commits nor aborts it. The
// caller must discard that transaction on an exception, since a snapshot, transactions or locks
// may have been written by then.
void write_block(BlockchainLMDB &db, network_type nettype, const block &blk, const std::vector<transaction> &txs,
                 std::uint64_t block_weight, std::uint64_t median_weight, std::uint64_t long_term_block_weight,
                 const difficulty_type &cumulative_difficulty, HardFork *hard_fork, std::uint64_t mana)
{
  block copy = blk;
  require(copy.major_version == native_version && copy.tx_hashes.size() == txs.size(),
          "Invalid native storage block shape");
  const native_write_access access(db);
  const std::uint64_t height = db.height();
  crypto::hash tip;
  context ctx;
  {
    chain_funding_view view(db);
    tip = view.tip();
    ctx = view.candidate_context(nettype, native_version);
  }
  require(copy.prev_id == tip, "Native storage parent mismatch");
  // Guards height - 1 below: a first block has no parent and cannot be written here.
  require(height != 0, "Missing native storage parent");
  require(mana == 0 || db.mainnet_policy(), "Unexpected VORN mana on another network");

  const std::uint64_t parent = height - 1;
  const std::uint64_t parent_generated = db.get_block_already_generated_coins(parent);
  const tp::counters before = parent_counters(db, parent, tip);

  auto miner = canonical(copy.miner_tx);
  // The block id is computed from copy further down, so it covers the re-parsed coinbase.
  copy.miner_tx = miner.first;
  require(coinbase_shape_ok(copy.miner_tx, height), "Invalid native storage coinbase shape");

  std::uint64_t weight = get_transaction_weight(copy.miner_tx), fees = 0;
  std::unordered_set<crypto::hash> seen;
  std::vector<std::pair<transaction, blobdata>> stored;
  stored.reserve(txs.size());
  for (std::size_t i = 0; i < txs.size(); ++i)
  {
    auto c = canonical(txs[i]);
    const crypto::hash id = get_transaction_hash(c.first);
    // Transactions must come in the order of the block's hash list, and the set refuses a repeated
    // one. Without a hard_fork object only transactions with native features are accepted.
    require(id == copy.tx_hashes[i] && seen.insert(id).second && (hard_fork != nullptr || has_native_features(c.first)),
            "Native storage transaction hash/type mismatch");
    add_checked(fees, get_tx_fee(c.first));
    add_checked(weight, get_transaction_weight(c.first));
    stored.push_back(std::move(c));
  }
  // The sum covers the coinbase too: a coinbase of 1500 and two transactions of 2000 need a
  // block_weight of 5500.
  require(block_weight == weight, "Incorrect canonical native block weight");
  // Keeps twice the median within 64 bits.
  require(median_weight < (std::uint64_t(1) << 63), "Native block weight limit overflow");
  std::uint64_t reward = 0;
  require(get_block_reward(median_weight, block_weight, before.original_mined + genesis_amount, reward, native_version),
          "Native block exceeds the consensus weight limit");
  const std::uint64_t paid = coinbase_total(copy.miner_tx);

  const crypto::hash block_id = get_block_hash(copy);
  // Starts from the parent's counters and works in the already open write transaction. The
  // subsidy, claims and deposits below all go through this one object, and commit comes after the
  // block metadata.
  tp::policy_store::update update(db.m_twem_policy, access.write_txn(), height, bytes_of(block_id), bytes_of(tip),
                                  before, tp::policy_store::update::transaction_mode::outer);
  update.require_usable();
  std::uint64_t subsidy = 0;
  if (!tp::mint_subsidy(update.counters, subsidy))
  {
    update.reject();
    // Throws unconditionally, so the code below runs only with a subsidy that was minted.
    require(false, "Native storage coinbase reward/fee mismatch");
  }
  std::uint64_t due = fees;
  add_checked(due, subsidy);
  add_checked(due, mana);
  // Demands equality, so a coinbase that takes too little is refused like one that takes too much.
  // Fees of 30, a subsidy of 1000 and mana of 5 require outputs of exactly 1035.
  require(due == paid, "Native storage coinbase reward/fee mismatch");
  // The subsidy from the counters and the reward from the block reward function must agree until
  // original_mined stands at mined_schedule_supply.
  require(before.original_mined == mined_schedule_supply || subsidy == reward,
          "Native subsidy diverges from the existing original mining schedule");

  db.add_transaction_storage(block_id, miner, nullptr, nullptr, false);
  // All coinbase outputs count here although their amounts are visible, because a version 2
  // coinbase is indexed with the RingCT outputs.
  std::uint64_t rct_outputs = copy.miner_tx.vout.size();
  for (auto &c : stored)
  {
    const transaction &tx = c.first;
    if (!has_native_features(tx))
    {
      db.add_transaction_storage(block_id, c, nullptr, nullptr, false);
      for (const tx_out &out : tx.vout)
        if (out.amount == 0)
          add_checked(rct_outputs, 1);
      continue;
    }
    result r;
    // Among native transactions version 3 is a claim and anything else a deposit. Either is
    // settled against update before it is stored, so a refused one throws ahead of its own
    // storage.
    if (tx.version == 3)
    {
      claim_totals totals;
      r = validate_and_settle_claim(update, tx, ctx, totals,
                                    [&db](const crypto::hash &id, std::uint64_t index, const tp::stored_lock &lock) {
                                      check_claim_origin(db, id, index, lock);
                                    });
    }
    else
    {
      // Built anew for each deposit, after the earlier transactions of the block have been added.
      chain_funding_view view(db);
      r = validate_and_reserve_deposit(update, tx, ctx, view.ledger());
    }
    require(r == result::ok, "Native storage transaction verification failed");
    db.add_transaction_storage(block_id, c, nullptr, nullptr, true);
    for (const tx_out &out : tx.vout)
      if (!std::holds_alternative<txout_to_stake>(out.target))
        add_checked(rct_outputs, 1);
  }
  // Keeps the subtraction of the two staking totals below from wrapping.
  require(update.counters.staking_issued >= before.staking_issued, "Staking issuance decreased inside a block");

  std::uint64_t generated = 0;
  if (db.mainnet_policy())
  {
    // Here the parent's total is carried forward: 1000 with a subsidy of 10, mana of 2 and staking
    // going from 50 to 53 gives 1015. The other branch rebuilds the total from the counters.
    generated = parent_generated;
    add_checked(generated, subsidy);
    add_checked(generated, mana);
    add_checked(generated, update.counters.staking_issued - before.staking_issued);
  }
  else
  {
    generated = update.counters.original_mined;
    add_checked(generated, genesis_amount);
    add_checked(generated, update.counters.staking_issued);
    add_checked(generated, update.counters.safety_issued);
  }
  // Comes after the loop because generated and rct_outputs are final only once all transactions
  // are settled.
  db.add_block_metadata(copy, block_weight, long_term_block_weight, cumulative_difficulty, generated, rct_outputs,
                        block_id, true);
  update.commit();
  // With a hard_fork object the fork state judges the block and advances; without one the version
  // is simply recorded for this height.
  if (hard_fork != nullptr)
    require(hard_fork->add(copy, height), "Could not advance the offline hard-fork state");
  else
    db.set_hard_fork_version(height, native_version);
}

void store(BlockchainLMDB &db, network_type nettype, const block &blk, const std::vector<transaction> &txs,
           std::uint64_t block_weight, std::uint64_t median_weight, std::uint64_t long_term_block_weight,
           const difficulty_type &cumulative_difficulty)
{
  require(nettype == FAKECHAIN, "Experimental native storage is restricted to isolated FAKECHAIN fixtures");
  const native_write_access access(db);
  // This function starts and ends its own write transaction, so it must not run inside a batch or
  // another open one.
  require(access.idle(), "Native storage requires its own non-batch transaction");
  db.block_wtxn_start();
  try
  {
    write_block(db, nettype, blk, txs, block_weight, median_weight, long_term_block_weight, cumulative_difficulty,
                nullptr, 0);
    db.block_wtxn_stop();
  }
  catch (...)
  {
    // An exception can also arrive when no write transaction is left, for instance out of
    // block_wtxn_stop, and then there is nothing to abort.
    if (access.has_write_txn())
      db.block_wtxn_abort();
    throw;
  }
}

void store_validated_in_batch(BlockchainLMDB &db, network_type nettype, const block &blk,
                              const std::vector<transaction> &txs, std::uint64_t block_weight,
                              std::uint64_t median_weight, std::uint64_t long_term_block_weight,
                              const difficulty_type &cumulative_difficulty, HardFork *hard_fork, std::uint64_t mana)
{
  // The null test comes first, so hard_fork is used only when present. The main network needs
  // height 10000 or more, and both the scheduled and the current fork version at 17.
  const bool scheduled_main = nettype == MAINNET && hard_fork != nullptr &&
                              db.height() >= main_network_fork_height &&
                              hard_fork->get_ideal_version(db.height()) == native_version &&
                              hard_fork->get_current_version() == native_version;
  require(scheduled_main || nettype == FAKECHAIN, "Native storage outside its scheduled network fork");
  const native_write_access access(db);
  require(access.in_batch(), "Native batch storage requires an active caller batch");
  db.block_wtxn_start();
  try
  {
    write_block(db, nettype, blk, txs, block_weight, median_weight, long_term_block_weight, cumulative_difficulty,
                hard_fork, mana);
  }
  catch (...)
  {
    // The write transaction belongs to the caller's batch and may hold earlier blocks, so it is
    // marked invalid instead of being aborted here, and the exception tells the caller.
    access.invalidate_write_txn();
    throw;
  }
}

void store_in_batch(BlockchainLMDB &db, network_type nettype, const block &blk, const std::vector<transaction> &txs,
                    std::uint64_t block_weight, std::uint64_t median_weight, std::uint64_t long_term_block_weight,
                    const difficulty_type &cumulative_difficulty)
{
  // A null hard_fork rules out the main network case, so this entry works for FAKECHAIN only and
  // takes only native transactions.
  store_validated_in_batch(db, nettype, blk, txs, block_weight, median_weight, long_term_block_weight,
                           cumulative_difficulty, nullptr, 0);
}
}  // namespace native_chain_writer
}  // namespace cryptonote::twem_staking

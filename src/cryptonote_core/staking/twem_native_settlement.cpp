/*
 * Applies staking deposits and claims to the lock table and reward counters of one policy update.
 * Both entry points run through a wrapper that rejects the update on a refusal or an exception,
 * because earlier loop passes may already have written locks and moved counters. A deposit passes
 * the funding rule first, then stores a lock per candidate and adds its reward to
 * staking_reserved. A claim passes the shared claim rules through a lookup into the same
 * transaction, then its locks are marked settled and their rewards leave staking_reserved.
 */
#include <cstring>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/staking/twem_native_chain_writer.h"

namespace cryptonote::twem_staking
{
namespace
{
namespace tp = twem_policy;

MDB_val key_val(const outpoint_key &key) { return MDB_val{key.size(), const_cast<std::uint8_t *>(key.data())}; }

// The lock under `key` as the update's transaction sees it.
bool read_lock(const tp::policy_store::update &update, const outpoint_key &key, tp::stored_lock &lock)
{
  // LMDB returns a pointer into its own pages, so the value is decoded right here, before a later
  // write in the transaction can invalidate it. A missing key is an ordinary answer, not an error.
  MDB_val k = key_val(key), v;
  const int r = mdb_get(update.txn, update.policy.locks, &k, &v);
  if (r == MDB_NOTFOUND)
    return false;
  tp::db_check(r, "Read TWEM staking lock");
  lock = tp::decode_lock(v);
  return true;
}

void write_lock(const tp::policy_store::update &update, const outpoint_key &key, const tp::stored_lock &lock)
{
  const auto bytes = tp::encode(lock);
  MDB_val k = key_val(key), v{bytes.size(), const_cast<std::uint8_t *>(bytes.data())};
  // Flags of 0 let the put replace an entry, which settling needs to store the same lock again
  // with its settled mark.
  tp::db_check(mdb_put(update.txn, update.policy.locks, &k, &v, 0), "Write TWEM staking lock");
}

// The subtraction is unsigned and would wrap to a huge remainder if issued plus reserved exceeded
// the cap, so callers test counters_within_bounds first.
std::uint64_t reserve_left(const tp::counters &c)
{
  return staking_reserve - c.staking_issued - c.staking_reserved;
}

result reserve(tp::policy_store::update &update, const transaction &tx, const context &ctx,
               const funding_ledger &ledger)
{
  if (!tp::counters_within_bounds(update.counters))
    return result::invalid_terms;
  std::vector<lock_candidate> candidates;
  const result funded = validate_funded_deposit(tx, ctx, reserve_left(update.counters), ledger, candidates);
  if (funded != result::ok)
    return funded;
  const crypto::hash txid = get_transaction_hash(tx);
  for (const lock_candidate &c : candidates)
  {
    const outpoint_key key = outpoint(txid, c.output_index);
    update.require_usable();
    tp::stored_lock existing;
    if (read_lock(update, key, existing))
      return result::invalid_terms;
    std::uint64_t reward;
    const std::uint64_t span = std::uint64_t(c.term_days) * seconds_per_day;
    if (!tp::lock_reward(c.principal, c.term_days, reward) || ctx.chain_time > UINT64_MAX - span)
      return result::invalid_terms;
    // Tested again for each candidate because the previous pass raised staking_reserved: with 1000
    // left, a first reward of 600 leaves 400 for the second.
    if (!tp::counters_within_bounds(update.counters) || reward > reserve_left(update.counters))
      return result::invalid_terms;
    tp::stored_lock lock;
    lock.principal = c.principal;
    lock.reward = reward;
    lock.opened_height = update.height;
    lock.opened_at = ctx.chain_time;
    lock.unlock_at = ctx.chain_time + span;
    lock.term_days = c.term_days;
    std::memcpy(lock.owner.data(), c.owner.data, 32);
    update.remember(key);
    write_lock(update, key, lock);
    update.counters.staking_reserved += reward;
  }
  return result::ok;
}

result settle(tp::policy_store::update &update, const transaction &tx, const context &ctx, claim_totals &totals,
              const origin_check &origin)
{
  // Closed tables and an absent lock both reach validate_claim as an unknown stake, which it
  // reports as missing_stake. The origin check is optional; its exception passes through
  // validate_claim to the rejecting wrapper.
  const stake_lookup lookup = [&](const crypto::hash &deposit, std::uint64_t index, stake_record &record) {
    const outpoint_key key = outpoint(deposit, index);
    update.require_usable();
    if (!update.policy.tables_open)
      return false;
    tp::stored_lock lock;
    if (!read_lock(update, key, lock))
      return false;
    if (origin)
      origin(deposit, index, lock);
    record = record_of(lock);
    return true;
  };
  claim_totals local;
  const result checked = validate_claim(tx, ctx, lookup, local);
  if (checked != result::ok)
    return checked;

  // Writing starts only after the whole claim has passed, so a bad signature or balance on the
  // last input leaves no lock touched.
  std::uint64_t principal_sum = 0, released_sum = 0;
  for (const txin_v &input : tx.vin)
  {
    const auto &in = std::get<txin_from_stake>(input);
    const outpoint_key key = outpoint(in.transaction_id, in.output_index);
    update.require_usable();
    if (!update.policy.tables_open)
      return result::invalid_terms;
    tp::stored_lock lock;
    if (!read_lock(update, key, lock))
      return result::invalid_terms;
    // The reserved test keeps the unsigned subtraction below from wrapping.
    if (lock.settled || ctx.chain_time < lock.opened_at || update.counters.staking_reserved < lock.reward)
      return result::invalid_terms;
    // An early claim forfeits the reward. For a reward of 500, claiming before unlock_at lowers
    // reserved by 500 and leaves issued alone, so 500 returns to the free reserve; from unlock_at
    // on, the 500 moves from reserved to issued.
    const std::uint64_t released = ctx.chain_time >= lock.unlock_at ? lock.reward : 0;
    update.remember(key);
    lock.settled = true;
    write_lock(update, key, lock);
    update.counters.staking_issued += released;
    update.counters.staking_reserved -= lock.reward;
    principal_sum += lock.principal;
    released_sum += released;
  }
  // What was settled must equal what was validated. A mismatch is found after the writes, so
  // undoing them rests on the rejected update.
  if (local.principal != principal_sum || local.reward != released_sum)
    return result::invalid_terms;
  totals = local;
  return result::ok;
}

// Marks the update rejected on a refusal or an exception, which passes on unchanged.
template <typename F> result rejecting(tp::policy_store::update &update, F &&body)
{
  try
  {
    const result r = body();
    if (r != result::ok)
      update.reject();
    return r;
  }
  catch (...)
  {
    update.reject();
    throw;
  }
}
}  // namespace

stake_record record_of(const twem_policy::stored_lock &lock)
{
  stake_record r;
  std::memcpy(r.owner.data, lock.owner.data(), 32);
  r.principal = lock.principal;
  r.reward = lock.reward;
  r.opened_at = lock.opened_at;
  r.unlock_at = lock.unlock_at;
  r.term_days = lock.term_days;
  r.settled = lock.settled;
  return r;
}

result validate_and_reserve_deposit(twem_policy::policy_store::update &update, const transaction &tx,
                                    const context &ctx, const funding_ledger &ledger)
{
  return rejecting(update, [&] { return reserve(update, tx, ctx, ledger); });
}

result validate_and_settle_claim(twem_policy::policy_store::update &update, const transaction &tx,
                                 const context &ctx, claim_totals &totals, const origin_check &origin)
{
  return rejecting(update, [&] { return settle(update, tx, ctx, totals, origin); });
}
}  // namespace cryptonote::twem_staking

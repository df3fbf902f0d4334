/*
 * Builds deposits, claims and stake records in memory for tests of the staking rules, with no
 * chain behind them. A test makes a context and some stakes, passes both to the claim builder, and
 * gives the same stakes to a lookup table that answers for their records. Keys, key images and
 * transaction ids are random on each run, so expected values have to be taken from the built
 * objects. Builders throw when a stake's terms or a signature is refused, which keeps a bad setup
 * from looking like a rule's verdict.
 */
#include "staking_rules_helpers.h"

#include <cstring>
#include <stdexcept>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "ringct/rctOps.h"
#include "serialization/cryptonote_types.h"

namespace stakingtest
{
keypair fresh_keys()
{
  keypair k;
  crypto::generate_keys(k.pub, k.sec);
  return k;
}

ts::context test_context(std::uint64_t chain_time, std::uint8_t hf_version)
{
  crypto::hash genesis;
  std::memset(genesis.data, 0x5a, 32);
  return ts::make_context(cryptonote::TESTNET, genesis, hf_version, chain_time);
}

// As an int, a result that differs from the expected one is printed by gtest as a plain number.
int code(ts::result r) { return static_cast<int>(r); }

cryptonote::transaction deposit_tx(const std::vector<std::pair<std::uint64_t, std::uint16_t>> &stakes,
                                   std::size_t changes)
{
  cryptonote::transaction tx;
  tx.version = 2;
  cryptonote::txin_to_key in;
  // Offsets are relative, each added to the sum before it: 3, 1, 1 names the outputs 3, 4 and 5.
  in.key_offsets = {3, 1, 1};
  in.k_image = crypto::rand<crypto::key_image>();
  tx.vin.push_back(in);
  tx.rct_signatures.type = rct::type_bulletproof_plus;
  for (const auto &[principal, term] : stakes)
  {
    cryptonote::txout_to_stake s;
    s.key = fresh_keys().pub;
    s.principal = principal;
    s.term_days = term;
    tx.vout.push_back({0, s});
    // The principal is public, so its commitment uses the fixed blinding of zeroCommit and can be
    // recomputed from the amount. outPk gets one entry per output, in the order of vout.
    tx.rct_signatures.outPk.push_back({rct::pk2rct(s.key), rct::zeroCommit(principal)});
  }
  for (std::size_t i = 0; i < changes; ++i)
  {
    cryptonote::txout_to_tagged_key c;
    c.key = fresh_keys().pub;
    tx.vout.push_back({0, c});
    // A random mask hides the change amount, unlike the stake's commitment above.
    tx.rct_signatures.outPk.push_back({rct::pk2rct(c.key), rct::commit(12345, rct::skGen())});
  }
  return tx;
}

stake make_stake(std::uint64_t principal, std::uint32_t term_days, std::uint64_t opened_at)
{
  stake s;
  s.txid = crypto::rand<crypto::hash>();
  s.index = 1;
  s.owner = fresh_keys();
  s.record.owner = s.owner.pub;
  s.record.principal = principal;
  // Fills in the reward as well as checking the terms, so the record carries the amount the rules
  // themselves compute.
  if (!ts::stake_reward(principal, term_days, s.record.reward))
    throw std::runtime_error("invalid stake terms in a test");
  s.record.term_days = term_days;
  s.record.opened_at = opened_at;
  s.record.unlock_at = opened_at + term_days * ts::seconds_per_day;
  return s;
}

cryptonote::transaction claim_tx(const std::vector<stake> &stakes, const std::vector<std::uint64_t> &amounts,
                                 std::uint64_t fee, const ts::context &ctx)
{
  cryptonote::transaction tx;
  tx.version = 3;
  tx.staking_fee = fee;
  for (const stake &s : stakes)
  {
    cryptonote::txin_from_stake in;
    in.transaction_id = s.txid;
    in.output_index = s.index;
    tx.vin.push_back(in);
  }
  for (const std::uint64_t a : amounts)
  {
    cryptonote::txout_to_tagged_key t;
    t.key = fresh_keys().pub;
    tx.vout.push_back({a, t});
  }
  cryptonote::add_tx_pub_key_to_extra(tx, fresh_keys().pub);
  // Signing comes last: the message is made from the transaction prefix, so an output, fee or
  // extra byte changed afterwards would break the signatures. Input i is signed by the owner of
  // stakes[i].
  for (std::size_t i = 0; i < stakes.size(); ++i)
    if (!ts::sign_claim_input(tx, i, ctx, stakes[i].owner.pub, stakes[i].owner.sec))
      throw std::runtime_error("a test claim did not sign");
  return tx;
}

lookup_table::lookup_table(const std::vector<stake> &stakes)
{
  // If two stakes share an outpoint, the later record replaces the earlier one.
  for (const stake &s : stakes)
    records[ts::outpoint(s.txid, s.index)] = s.record;
}

ts::stake_lookup lookup_table::fn()
{
  // The function holds a pointer to this table, so the table must outlive it and stay in place. A
  // miss is counted too, and leaves the caller's record as it was.
  return [this](const crypto::hash &txid, std::uint64_t index, ts::stake_record &record) {
    ++calls;
    const auto it = records.find(ts::outpoint(txid, index));
    if (it == records.end())
      return false;
    record = it->second;
    return true;
  };
}

std::string prefix_blob(const cryptonote::transaction &tx)
{
  // The cast selects the prefix's own serialization, which leaves out the signatures and the
  // RingCT data.
  return cryptonote::t_serializable_object_to_blob(static_cast<const cryptonote::transaction_prefix &>(tx));
}
} // namespace stakingtest

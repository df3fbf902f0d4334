/*
 * Decides whether deposits and claims obey the staking rules, and builds and signs the message
 * that authorizes a claim. Chain facts arrive through the context, the remaining reserve and a
 * lookup callback, so the code itself reads no store. Signing and validation both derive the
 * message from claim_message, so they agree on the signed bytes. A deposit check yields lock
 * candidates and a claim check yields totals; both are handed out as the last step, after the
 * tests have passed.
 */
#include "cryptonote_core/staking/twem_staking.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <variant>

#include "crypto/crypto-ops.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/checked_math.h"
#include "ringct/rctOps.h"

namespace cryptonote::twem_staking
{
namespace
{
// The domain text with its terminating zero byte.
constexpr char claim_domain[] = "TWEM:stake-claim:v1";
// sizeof counts the terminating zero, so the domain takes 20 bytes; the nettype adds 1, the
// network id 16, the genesis and prefix hashes 32 each: 20 + 1 + 16 + 32 + 32 = 101.
constexpr std::size_t claim_message_size = sizeof(claim_domain) + 1 + 16 + 32 + 32;
static_assert(claim_message_size == 101, "the claim message is 101 bytes");

using hoxa::add_overflows;

bool valid_context(const context &ctx)
{
  // The range test must come before the cast below, so that get_config is not asked for a network
  // beyond FAKECHAIN.
  if (ctx.nettype > FAKECHAIN)
    return false;
  if (ctx.genesis == crypto::null_hash)
    return false;
  const network_config &config = get_config(static_cast<network_type>(ctx.nettype));
  return std::memcmp(ctx.network_id.data(), config.NETWORK_ID, ctx.network_id.size()) == 0;
}
} // namespace

std::uint64_t staking_rate(std::uint32_t term_days)
{
  return twem_policy::stake_rate(term_days);
}

std::uint64_t staking_reward(std::uint64_t principal, std::uint64_t rate)
{
  return twem_policy::reward_at_rate(principal, rate);
}

bool stake_reward(std::uint64_t principal, std::uint32_t term_days, std::uint64_t &reward)
{
  return twem_policy::lock_reward(principal, term_days, reward);
}

// Copies the network id from the configuration, which is what valid_context later compares
// against. Nothing is checked here: a null genesis is accepted now and refused by the validators.
context make_context(network_type nettype, const crypto::hash &genesis, std::uint8_t hf_version,
                     std::uint64_t chain_time)
{
  context ctx;
  ctx.nettype = static_cast<std::uint8_t>(nettype);
  const network_config &config = get_config(nettype);
  std::memcpy(ctx.network_id.data(), config.NETWORK_ID, ctx.network_id.size());
  ctx.genesis = genesis;
  ctx.hf_version = hf_version;
  ctx.chain_time = chain_time;
  return ctx;
}

outpoint_key outpoint(const crypto::hash &txid, std::uint64_t output_index)
{
  outpoint_key key{};
  std::memcpy(key.data(), txid.data, 32);
  // Writes the lowest byte last, so keys of one deposit sort by output index when compared
  // bytewise. Index 258 is 0x0102 and gives key[38] = 1 and key[39] = 2.
  for (int i = 0; i < 8; ++i)
    key[39 - i] = static_cast<std::uint8_t>(output_index >> (8 * i));
  return key;
}

bool valid_owner(const crypto::public_key &key)
{
  // The encoding of the identity point. It needs its own test because the identity also passes the
  // subgroup check below.
  static const unsigned char identity[32] = {1};
  const auto *bytes = reinterpret_cast<const unsigned char *>(key.data);
  if (std::memcmp(bytes, identity, 32) == 0)
    return false;
  ge_p3 point;
  if (!rct::toPointCheckOrder(&point, bytes))
    return false;
  // Decoding can accept more than one byte string for a point, so the point is encoded again and
  // must give the same bytes. Otherwise one owner could appear under different keys.
  unsigned char encoded[32];
  ge_p3_tobytes(encoded, &point);
  return std::memcmp(encoded, bytes, 32) == 0;
}

result validate_deposit_outputs(const transaction &tx, const context &ctx, std::uint64_t remaining_reserve,
                                std::vector<lock_candidate> &candidates)
{
  if (ctx.hf_version < first_staking_version)
    return result::inactive;
  if (!valid_context(ctx))
    return result::malformed;
  if (tx.version != 2 || tx.pruned || tx.unlock_time != 0 || tx.vin.empty())
    return result::malformed;
  if (tx.rct_signatures.type != rct::type_bulletproof_plus)
    return result::malformed;
  if (tx.vout.size() != tx.rct_signatures.outPk.size())
    return result::malformed;
  // Refuses a remainder larger than the whole cap, such as one left by a subtraction that wrapped.
  if (remaining_reserve > staking_reserve)
    return result::malformed;
  for (const txin_v &in : tx.vin)
    if (!std::holds_alternative<txin_to_key>(in))
      return result::malformed;

  // Candidates gather in a local vector so that a refusal at a later output leaves the caller's
  // vector as it was.
  std::vector<lock_candidate> found;
  std::uint64_t rewards = 0;
  for (std::size_t i = 0; i < tx.vout.size(); ++i)
  {
    const tx_out &out = tx.vout[i];
    if (out.amount != 0)
      return result::malformed;
    if (const auto *stake = std::get_if<txout_to_stake>(&out.target))
    {
      std::uint64_t reward = 0;
      if (!stake_reward(stake->principal, stake->term_days, reward))
        return result::malformed;
      if (!valid_owner(stake->key))
        return result::invalid_owner;
      // The output's amount field is 0 and the principal is stated openly, so the commitment must
      // be the one anyone can compute for that principal. This ties the amount proven by RingCT to
      // the amount the lock will record.
      const rct::key expected = rct::zeroCommit(stake->principal);
      if (std::memcmp(tx.rct_signatures.outPk[i].mask.bytes, expected.bytes, 32) != 0)
        return result::commitment_mismatch;
      std::uint64_t sum;
      if (add_overflows(rewards, reward, sum))
        return result::overflow;
      // Compares the running sum, not the single reward: with 1000 remaining, rewards of 600 and
      // 400 pass, while 600 and 401 are refused.
      if (sum > remaining_reserve)
        return result::reserve_exceeded;
      rewards = sum;
      found.push_back({i, stake->key, stake->principal, reward, stake->term_days});
    }
    else if (const auto *change = std::get_if<txout_to_tagged_key>(&out.target))
    {
      if (!valid_owner(change->key))
        return result::invalid_owner;
    }
    else
      return result::malformed;
  }
  // Change outputs alone do not make a deposit; at least one stake output is required.
  if (found.empty() || found.size() > max_stake_outputs)
    return result::malformed;
  candidates = std::move(found);
  return result::ok;
}

bool claim_message(const transaction &tx, const context &ctx, crypto::hash &message)
{
  if (!valid_context(ctx) || ctx.hf_version < first_staking_version)
    return false;
  if (tx.version != 3 || tx.vin.empty() || tx.vin.size() > max_claim_inputs)
    return false;
  // Works on a copy with the authorizations blanked, because a signature cannot cover itself. The
  // message is therefore the same for each input, and inputs may be signed in any order without
  // spoiling earlier signatures.
  transaction_prefix copy = tx;
  for (txin_v &in : copy.vin)
  {
    auto *claim = std::get_if<txin_from_stake>(&in);
    if (!claim)
      return false;
    claim->authorization = crypto::signature{};
  }
  const crypto::hash prefix_hash = get_transaction_prefix_hash(copy);

  // The network id and genesis hash are part of the signed bytes, so an authorization made for one
  // chain does not verify on another.
  std::uint8_t buf[claim_message_size];
  std::uint8_t *p = buf;
  std::memcpy(p, claim_domain, sizeof(claim_domain));
  p += sizeof(claim_domain);
  *p++ = ctx.nettype;
  std::memcpy(p, ctx.network_id.data(), 16);
  p += 16;
  std::memcpy(p, ctx.genesis.data, 32);
  p += 32;
  std::memcpy(p, prefix_hash.data, 32);
  crypto::cn_fast_hash(buf, sizeof(buf), message);
  return true;
}

bool sign_claim_input(transaction &tx, std::uint64_t input_index, const context &ctx, const crypto::public_key &owner,
                      const crypto::secret_key &secret)
{
  if (input_index >= tx.vin.size())
    return false;
  auto *claim = std::get_if<txin_from_stake>(&tx.vin[input_index]);
  if (!claim || !valid_owner(owner))
    return false;
  // Proves that the secret belongs to the owner before anything is signed; a mismatched pair would
  // produce an authorization that validate_claim refuses.
  crypto::public_key derived;
  if (!crypto::secret_key_to_public_key(secret, derived) || derived != owner)
    return false;
  crypto::hash message;
  if (!claim_message(tx, ctx, message))
    return false;
  crypto::generate_signature(message, owner, secret, claim->authorization);
  // The authorization is stored inside an input, so hashes cached before signing no longer match
  // the transaction.
  tx.invalidate_hashes();
  return true;
}

result validate_claim(const transaction &tx, const context &ctx, const stake_lookup &lookup, claim_totals &totals)
{
  if (ctx.hf_version < first_staking_version)
    return result::inactive;
  if (!valid_context(ctx) || !lookup)
    return result::malformed;
  if (tx.version != 3 || tx.pruned || tx.unlock_time != 0 || !tx.signatures.empty() ||
      tx.rct_signatures.type != rct::type_none || tx.vin.empty() || tx.vin.size() > max_claim_inputs ||
      tx.vout.empty() || tx.vout.size() > max_claim_outputs || tx.extra.size() > max_claim_extra)
    return result::malformed;
  crypto::hash message;
  if (!claim_message(tx, ctx, message))
    return result::malformed;

  // Claim outputs carry visible amounts, so they can be summed directly; a zero amount is refused.
  std::uint64_t paid = 0;
  for (const tx_out &out : tx.vout)
  {
    if (out.amount == 0)
      return result::malformed;
    const auto *target = std::get_if<txout_to_tagged_key>(&out.target);
    if (!target)
      return result::malformed;
    if (!valid_owner(target->key))
      return result::invalid_owner;
    if (add_overflows(paid, out.amount, paid))
      return result::overflow;
  }
  std::uint64_t paid_with_fee;
  if (add_overflows(paid, tx.staking_fee, paid_with_fee))
    return result::overflow;

  // The lookup reports the same unsettled record for a repeated outpoint, so without this set one
  // stake could be counted twice in a claim.
  std::set<outpoint_key> seen;
  std::uint64_t principals = 0, rewards = 0;
  for (const txin_v &in : tx.vin)
  {
    const auto *claim = std::get_if<txin_from_stake>(&in);
    if (!claim)
      return result::malformed;
    if (!seen.insert(outpoint(claim->transaction_id, claim->output_index)).second)
      return result::malformed;
    stake_record record{};
    if (!lookup(claim->transaction_id, claim->output_index, record))
      return result::missing_stake;
    if (record.settled)
      return result::already_settled;
    // Recomputes the terms instead of relying on the record. Opened at 1000 with a term of 30
    // days, unlock_at must be 1000 + 30 * 86400 = 2593000.
    std::uint64_t reward = 0, unlock_at = 0;
    if (!stake_reward(record.principal, record.term_days, reward) || record.reward != reward ||
        add_overflows(record.opened_at, std::uint64_t(record.term_days) * seconds_per_day, unlock_at) ||
        record.unlock_at != unlock_at)
      return result::invalid_terms;
    // A claim before unlock_at is allowed; too_early means a chain time before the stake was even
    // opened.
    if (ctx.chain_time < record.opened_at)
      return result::too_early;
    if (!valid_owner(record.owner))
      return result::invalid_owner;
    if (!crypto::check_signature(message, record.owner, claim->authorization))
      return result::invalid_signature;
    if (add_overflows(principals, record.principal, principals))
      return result::overflow;
    // The addition runs only once the stake has unlocked, since && stops at a false time test. An
    // early claim thus adds its principal but no reward.
    if (ctx.chain_time >= record.unlock_at && add_overflows(rewards, record.reward, rewards))
      return result::overflow;
  }
  std::uint64_t released;
  if (add_overflows(principals, rewards, released))
    return result::overflow;
  // The balance must be exact. With principal 1000, reward 50 and fee 10, outputs must total 990
  // before unlock_at and 1040 from then on.
  if (paid_with_fee != released)
    return result::unbalanced;
  totals = {principals, rewards, tx.staking_fee};
  return result::ok;
}
} // namespace cryptonote::twem_staking

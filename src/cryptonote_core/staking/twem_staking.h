// The staking rules wallet and chain share: the context a check runs in,
// the outpoint that names a stake, the term table, deposit outputs and
// claims. Every function is pure; none throws or logs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "crypto/crypto.h"
#include "crypto/hash.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/cryptonote_config.h"

namespace cryptonote::twem_staking
{
// The rewards all stakes together may ever be promised.
constexpr std::uint64_t staking_reserve = staking_cap;
constexpr std::uint64_t seconds_per_day = 86400;
constexpr std::size_t max_stake_outputs = 16;
constexpr std::size_t max_claim_inputs = 16;
constexpr std::size_t max_claim_outputs = 16;
constexpr std::size_t max_claim_extra = 1060;
// The first hard-fork version with the staking rules in force.
constexpr std::uint8_t first_staking_version = 17;

struct context
{
  std::uint8_t nettype = 0;
  std::array<std::uint8_t, 16> network_id{};
  crypto::hash genesis{};
  std::uint8_t hf_version = 0;
  std::uint64_t chain_time = 0;
};

enum class result : std::uint8_t
{
  ok = 0,
  inactive = 1,
  malformed = 2,
  missing_stake = 3,
  already_settled = 4,
  invalid_terms = 5,
  too_early = 6,
  invalid_owner = 7,
  invalid_signature = 8,
  overflow = 9,
  unbalanced = 10,
  commitment_mismatch = 11,
  reserve_exceeded = 12,
  // The chain's funded-deposit rule alone gives these.
  duplicate_key_image = 13,
  double_spend = 14,
  missing_output = 15,
  locked_output = 16,
  invalid_ringct = 17,
};

// Deposit txid, then the output index big-endian.
using outpoint_key = std::array<std::uint8_t, 40>;

struct lock_candidate
{
  std::uint64_t output_index = 0;
  crypto::public_key owner{};
  std::uint64_t principal = 0;
  std::uint64_t reward = 0;
  std::uint32_t term_days = 0;
};

struct stake_record
{
  crypto::public_key owner{};
  std::uint64_t principal = 0;
  std::uint64_t reward = 0;
  std::uint64_t opened_at = 0;
  std::uint64_t unlock_at = 0;
  std::uint32_t term_days = 0;
  bool settled = false;
};

struct claim_totals
{
  std::uint64_t principal = 0;
  std::uint64_t reward = 0;
  std::uint64_t fee = 0;
};

// False when no stake is known at that deposit output.
using stake_lookup = std::function<bool(const crypto::hash &deposit_txid, std::uint64_t output_index,
                                        stake_record &record)>;

// The chain's term table (twem_policy) answers these.
// Reward per 10,000 of the principal; 0 for a term not offered.
std::uint64_t staking_rate(std::uint32_t term_days);
// floor(principal * rate / 10000) without overflow.
std::uint64_t staking_reward(std::uint64_t principal, std::uint64_t rate);
// The agreed reward of a stake: false unless the term is offered, principal
// and reward are non-zero and their sum fits in 64 bits.
bool stake_reward(std::uint64_t principal, std::uint32_t term_days, std::uint64_t &reward);

context make_context(network_type nettype, const crypto::hash &genesis, std::uint8_t hf_version,
                     std::uint64_t chain_time);
outpoint_key outpoint(const crypto::hash &txid, std::uint64_t output_index);
// Not the identity, in the prime-order subgroup, canonically encoded.
bool valid_owner(const crypto::public_key &key);
bool has_native_features(const transaction_prefix &prefix);
// `candidates` is replaced only on ok.
result validate_deposit_outputs(const transaction &tx, const context &ctx, std::uint64_t remaining_reserve,
                                std::vector<lock_candidate> &candidates);

// The hash every authorization of a claim signs.
bool claim_message(const transaction &tx, const context &ctx, crypto::hash &message);
// The transaction changes only on true.
bool sign_claim_input(transaction &tx, std::uint64_t input_index, const context &ctx, const crypto::public_key &owner,
                      const crypto::secret_key &secret);
// `totals` is written only on ok; an exception of the lookup passes through.
result validate_claim(const transaction &tx, const context &ctx, const stake_lookup &lookup, claim_totals &totals);
} // namespace cryptonote::twem_staking

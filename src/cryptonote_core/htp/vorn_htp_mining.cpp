// Member templates turned into a round for outside miners, or mined here at
// the easy targets of test chains.
#include <algorithm>

#include "blockchain_db/blockchain_db.h"
#include "cryptonote_basic/hardfork.h"
#include "cryptonote_core/htp/vorn_htp_internal.h"

namespace cryptonote
{
namespace vorn_htp
{
namespace
{
// Nonces tried for each member before the round is given up.
constexpr std::uint32_t regtest_attempts = 4096;
}

// Puts all blocks on one parent and one timestamp and fills the round with zero nonces, so the
// time rules can be tested before any work is done. Commitments must be taken afterwards, because
// they cover the timestamp.
bool prepare_mining_work(std::vector<block> &blocks, BlockchainDB &db, std::uint64_t now,
                         std::uint64_t time_override, std::uint32_t mask, State &state, Round &round,
                         std::uint64_t &round_time)
{
  if (!valid_mask(mask) || blocks.size() != mask_bits(mask))
    return false;
  if (!load_parent(db, blocks[0].prev_id, state))
    return false;
  // An override of zero means none. Otherwise the time moves past the last round: with now at 1000
  // and the last round at 1005 it becomes 1006. The future limit below still applies to it.
  const std::uint64_t t = time_override != 0 ? time_override : std::max(now, state.last_round_time + 1);
  round_time = t;
  if (t > now + future_limit)
    return false;
  round.mask = mask;
  for (std::uint32_t a = 0; a < 3; ++a)
    if (mask & (1u << a))
      round.proofs[a] = {t, 0, 0};
  if (t <= state.last_round_time || t > latest_time || !check_times(state, round, t))
    return false;
  for (block &b : blocks)
  {
    // The shared parent is provisional for members after the first; attach_mining_proofs replaces
    // it. A member bound to a job must already have this timestamp, or mining_commitment refuses
    // it.
    b.prev_id = blocks[0].prev_id;
    b.nonce = 0;
    b.timestamp = t;
    b.miner_tx.invalidate_hashes();
    b.invalidate_hashes();
  }
  return true;
}

bool describe_mining_round(std::vector<block> &blocks, BlockchainDB &db, std::uint64_t now, std::uint32_t mask,
                           std::vector<mining_member> &members, const std::vector<std::string> &receipts)
{
  State state;
  Round round;
  std::uint64_t t = 0;
  if (!prepare_mining_work(blocks, db, now, 0, mask, state, round, t))
    return false;
  // Receipts come before the loop because the commitments cover the miner transaction.
  if (!add_mana_receipts(blocks, db, receipts))
    return false;
  const std::uint32_t r = holiday_reduction(median_time(state));
  std::size_t next = 0;
  for (std::uint32_t a = 0; a < 3; ++a)
  {
    if (!(mask & (1u << a)))
      continue;
    const block &b = blocks[next++];
    mining_member m;
    m.algorithm = a;
    // No record is attached yet, so the whole extra is committed to.
    if (!mining_commitment(b, b.miner_tx.extra.size(), a, blocks[0].prev_id, state.height, m.commitment))
      return false;
    m.target = target_text(target_for(state, a, r));
    members.push_back(m);
  }
  return true;
}

// Searches a nonce for each member in turn and touches the records only when all are found. One
// member without a proof fails the round, though the blocks then already carry the new parent and
// time.
bool mine_regtest_round(std::vector<block> &blocks, BlockchainDB &db, std::uint64_t now, std::uint32_t first_nonce,
                        std::uint64_t time_override, std::uint32_t mask)
{
  State state;
  Round round;
  std::uint64_t t = 0;
  if (!prepare_mining_work(blocks, db, now, time_override, mask, state, round, t))
    return false;
  // The seed matters only to algorithm 2, which takes it as the RandomX key.
  const crypto::hash seed = db.get_block_hash_from_height(0);
  const crypto::hash parent = blocks[0].prev_id;
  const std::uint32_t r = holiday_reduction(median_time(state));
  std::size_t next = 0;
  for (std::uint32_t a = 0; a < 3; ++a)
  {
    if (!(mask & (1u << a)))
      continue;
    const block &b = blocks[next++];
    crypto::hash commitment;
    if (!mining_commitment(b, b.miner_tx.extra.size(), a, parent, state.height, commitment))
      return false;
    const uint512 target = target_for(state, a, r);
    bool found = false;
    for (std::uint32_t i = 0; i < regtest_attempts && !found; ++i)
    {
      // Only the nonce varies. The sum is 32 bits wide and wraps to zero past the top.
      const Proof proof{t, first_nonce + i, 0};
      if (meets_target(proof_hash(a, proof, target, parent, commitment, seed), target))
      {
        round.proofs[a] = proof;
        found = true;
      }
    }
    if (!found)
      return false;
  }
  return attach_mining_proofs(blocks, round);
}
}  // namespace vorn_htp
}  // namespace cryptonote

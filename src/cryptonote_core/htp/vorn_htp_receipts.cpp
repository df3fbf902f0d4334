// Mana receipts brought into a round being built, and the two mana queries.
#include <cstring>

#include "blockchain_db/blockchain_db.h"
#include "cryptonote_basic/hardfork.h"
#include "cryptonote_basic/tx_extra.h"
#include "cryptonote_core/htp/vorn_htp_internal.h"

namespace cryptonote
{
namespace vorn_htp
{
// Brings mana receipts into a round under construction and answers two queries about mana on the
// stored chain. Each path replays the store up to a parent block into a local State and, past the
// gate height, enters that parent as the newest anchor, as recording a round would. The builder
// settles the receipts with full proof checks, writes them to the first member's extra and only
// then adds payout outputs. A failure during those last steps can leave that block partly changed.
bool add_mana_receipts(std::vector<block> &blocks, BlockchainDB &db, const std::vector<std::string> &receipts)
{
  if (receipts.empty())
    return true;
  if (blocks.empty() || receipts.size() > max_claims)
    return false;
  // Equal neighbours pass this order check; settle_claims refuses the second one, whose id is
  // already claimed by then.
  for (std::size_t i = 1; i < receipts.size(); ++i)
    if (receipts[i] < receipts[i - 1])
      return false;
  const crypto::hash parent = blocks[0].prev_id;
  State state;
  if (!load_parent(db, parent, state) || state.height <= gate_height)
    return false;
  enter_mana_anchor(state, parent);
  payouts_t payouts;
  const crypto::hash seed = db.get_block_hash_from_height(0);
  if (!settle_claims(state, receipts, seed, blocks[0].timestamp, true, payouts))
    return false;
  for (const std::string &receipt : receipts)
    if (!add_extra_nonce_to_tx_extra(blocks[0].miner_tx.extra, receipt))
      return false;
  if (!apply_outputs(blocks[0], payouts, parent, true))
    return false;
  // Still needed after apply_outputs: with no payouts it returns before invalidating, though the
  // extra has already grown.
  blocks[0].miner_tx.invalidate_hashes();
  blocks[0].invalidate_hashes();
  return true;
}

bool read_mana_gate(BlockchainDB &db, const crypto::hash &parent, mana_gate &gate)
{
  State state;
  if (!load_parent(db, parent, state))
    return false;
  mana_gate g = describe_gate(state);
  // Rolls the month and cycle counters on to the parent's median time, so the caller sees the
  // figures the next round starts from.
  if (state.height > gate_height)
    enter_mana_anchor(state, parent);
  g.month_issued = state.month_issued;
  g.cycle_issued = state.cycle_issued;
  g.cycle_cap = state.cycle_cap;
  g.cycle_month = state.cycle_month;
  gate = g;
  return true;
}

bool check_mana_receipt(BlockchainDB &db, const std::string &receipt, std::uint64_t now, std::string &status,
                        crypto::hash &id)
{
  const std::uint64_t h = db.height();
  if (h <= gate_height)
    return false;
  const crypto::hash tip = db.get_block_hash_from_height(h - 1);
  State state;
  if (!load_parent(db, tip, state))
    return false;
  enter_mana_anchor(state, tip);
  Claim claim;
  CheckedClaim checked;
  const crypto::hash seed = db.get_block_hash_from_height(0);
  if (!read_claim(receipt, claim) || !inspect_claim(state, claim, seed, now + future_limit, true, checked))
    return false;
  std::memcpy(id.data, checked.id.data(), sizeof(id.data));
  const ManaAnchor &anchor = *checked.anchor;
  // The order matters: a receipt already claimed stays confirmed even after the gate shuts or its
  // cycle ends.
  if (anchor.claimed.count(checked.id))
    status = "confirmed";
  else if (!anchor.gate_open || !state.anchors.back().gate_open)
    status = "gate_closed";
  else if ((anchor.month - state.first_month) / cycle_months != state.cycle)
    status = "expired_cycle";
  else if (state.cycle_issued < state.cycle_cap)
    status = "pending";
  else
    status = "exhausted";
  return true;
}
}  // namespace vorn_htp
}  // namespace cryptonote

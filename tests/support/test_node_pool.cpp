// The node's checks of a sent transaction against its chain, and mining the
// pool into a block.
#include <algorithm>
#include <cstring>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "ringct/rctSigs.h"
#include "support/test_node.h"

namespace testnode
{
namespace
{
// The ring members of one input as the chain keeps them; false when one is
// missing.
bool ring_of(const chain_view &chain, const cryptonote::txin_to_key &in, std::vector<const chain_output *> &ring)
{
  ring.clear();
  const std::uint64_t amount = in.amount;
  // Offsets are stored as steps from the previous member: 5, 2, 3 stand for the chain's outputs 5,
  // 7 and 10 of this amount.
  for (const std::uint64_t idx : cryptonote::relative_output_offsets_to_absolute(in.key_offsets))
  {
    const chain_output *o = chain.output(amount, idx);
    if (!o)
      return false;
    ring.push_back(o);
  }
  // An input without offsets fails here, so callers never check a signature against an empty ring.
  return !ring.empty();
}

// Takes the transaction by value because it fills in what the signatures are checked against: the
// message, the ring keys and commitments from our own chain, and the key images.
bool verify_rct(const chain_view &chain, cryptonote::transaction tx)
{
  if (!cryptonote::expand_transaction_1(tx, false))
    return false;
  rct::rctSig &rv = tx.rct_signatures;
  const crypto::hash prefix = cryptonote::get_transaction_prefix_hash(tx);
  std::memcpy(rv.message.bytes, &prefix, 32);
  rv.mixRing.clear();
  // Must come before the loop, which indexes CLSAGs by input number.
  if (rv.p.CLSAGs.size() != tx.vin.size())
    return false;
  std::vector<const chain_output *> members;
  for (std::size_t i = 0; i < tx.vin.size(); ++i)
  {
    const auto *in = std::get_if<cryptonote::txin_to_key>(&tx.vin[i]);
    if (!in || in->amount != 0 || !ring_of(chain, *in, members))
      return false;
    rct::ctkeyV ring;
    for (const chain_output *o : members)
    {
      rct::ctkey k;
      std::memcpy(k.dest.bytes, &o->key, 32);
      k.mask = o->commitment;
      ring.push_back(k);
    }
    rv.mixRing.push_back(ring);
    std::memcpy(rv.p.CLSAGs[i].I.bytes, &in->k_image, 32);
  }
  return rct::verRctSemanticsSimple(rv) && rct::verRctNonSemanticsSimple(rv);
}

// For transactions without RingCT signatures: each input needs one signature element per ring
// member, in ring order, over the prefix hash.
bool verify_ring_signatures(const chain_view &chain, const cryptonote::transaction &tx)
{
  if (tx.signatures.size() != tx.vin.size())
    return false;
  const crypto::hash prefix = cryptonote::get_transaction_prefix_hash(tx);
  std::vector<const chain_output *> members;
  for (std::size_t i = 0; i < tx.vin.size(); ++i)
  {
    const auto *in = std::get_if<cryptonote::txin_to_key>(&tx.vin[i]);
    if (!in || !ring_of(chain, *in, members) || tx.signatures[i].size() != members.size())
      return false;
    std::vector<const crypto::public_key *> keys;
    for (const chain_output *o : members)
      keys.push_back(&o->key);
    if (!crypto::check_ring_signature(prefix, in->k_image, keys.data(), keys.size(), tx.signatures[i].data()))
      return false;
  }
  return true;
}
} // namespace

bool verify_signatures(const chain_view &chain, const cryptonote::transaction &tx)
{
  // A version 2 transaction of type_none carries no RingCT signatures, so it takes the plain ring
  // path.
  const bool rct = tx.version >= 2 && tx.rct_signatures.type != rct::type_none;
  return rct ? verify_rct(chain, tx) : verify_ring_signatures(chain, tx);
}

// Sets just the flag of the check that failed and leaves the other as the caller passed it.
// Signatures come first, so a transaction wrong in both ways reports invalid_input.
bool test_node::verify_sent(const cryptonote::transaction &tx, bool &invalid_input, bool &fee_too_low) const
{
  // A claim has no ring: its authorization is the staking check's.
  if (tx.version != 3 && !verify_signatures(m_chain, tx))
  {
    invalid_input = true;
    return false;
  }
  std::uint64_t fee = 0;
  // The fee is per unit of weight: with m_fee 20, a weight of 1500 needs at least 30000.
  if (!cryptonote::get_tx_fee(tx, fee) || fee < m_fee * cryptonote::get_transaction_weight(tx))
  {
    fee_too_low = true;
    return false;
  }
  return true;
}

std::size_t test_node::mine_pool(chain_builder &chain, const cryptonote::account_public_address &miner)
{
  // With a core, add_block gets no transactions from here, and the count is read from the block it
  // returns.
  if (m_core)
    return chain.add_block(miner).blk.tx_hashes.size();
  std::vector<cryptonote::transaction> txs;
  std::vector<crypto::hash> ids;
  {
    // The lock covers just the copying; the block is built and the entries are removed after it is
    // released.
    std::lock_guard<std::mutex> lock(m_lock);
    for (const pool_entry &p : m_pool)
    {
      cryptonote::transaction tx;
      if (!p.removed && cryptonote::parse_and_validate_tx_from_blob(p.blob, tx))
      {
        txs.push_back(std::move(tx));
        ids.push_back(p.id);
      }
    }
  }
  chain.add_block(miner, txs);
  // Runs after the block is added, with the ids collected above, so entries skipped there stay as
  // they are. A daemon time of 0 is passed as 1.
  for (const crypto::hash &id : ids)
    remove_pool_tx(id, std::max<std::uint64_t>(m_daemon_time, 1));
  return txs.size();
}
} // namespace testnode

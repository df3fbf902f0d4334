/*
 * Builds three RingCT transfers on a small synthetic chain and collects what a verifier needs
 * beside them: the key and commitment of each ring member, and one output that no ring uses. The
 * work is done on the first request and the result is shared as const, so a test that wants to
 * alter a transaction takes a copy.
 */
#include "leaves_fixture.h"

#include <cstring>
#include <set>
#include <stdexcept>

#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "support/chain_builder.h"

namespace leaves
{
namespace
{
ringct_txs build()
{
  cryptonote::account_base alice;
  alice.generate();
  testnode::chain_builder chain{cryptonote::MAINNET};
  chain.add_blocks(4, alice.get_keys().m_account_address);
  chain.add_blocks(30, testnode::throwaway_address());
  ringct_txs out;
  std::set<std::uint64_t> used;
  for (std::uint64_t h : {1, 2, 3})
  {
    const std::uint64_t amount = chain.block_at(h).blk.miner_tx.vout[0].amount;
    // Two payments of a third each leave the last third of the input for the fee and change.
    std::vector<cryptonote::tx_destination_entry> dests{
        testnode::to(testnode::throwaway_address(), amount / 3),
        testnode::to(alice.get_keys().m_account_address, amount / 3)};
    testnode::built_transfer t =
        chain.transfer(alice.get_keys(), h, 0, dests, alice.get_keys().m_account_address);
    cryptonote::transaction tx;
    // The round trip through the blob drops whatever the builder left in memory, and expanding
    // restores the fields that the blob does not carry.
    if (!cryptonote::parse_and_validate_tx_from_blob(cryptonote::tx_to_blob(t.tx), tx) ||
        !cryptonote::expand_transaction_1(tx, false))
      throw std::runtime_error("transfer does not parse");
    rct::ctkeyM rings;
    for (const cryptonote::txin_v &in : tx.vin)
    {
      rct::ctkeyV ring;
      for (std::uint64_t idx :
           cryptonote::relative_output_offsets_to_absolute(std::get<cryptonote::txin_to_key>(in).key_offsets))
      {
        // RingCT outputs are indexed under amount 0, whatever they are worth.
        const testnode::chain_output *o = chain.output(0, idx);
        if (o == nullptr)
          throw std::runtime_error("ring member missing");
        rct::ctkey member;
        std::memcpy(member.dest.bytes, &o->key, 32);
        member.mask = o->commitment;
        ring.push_back(member);
        used.insert(idx);
      }
      rings.push_back(ring);
    }
    out.txs.push_back(std::move(tx));
    out.rings.push_back(std::move(rings));
  }
  // Takes the lowest index missing from all the rings. Running out of outputs throws instead of
  // looping on.
  for (std::uint64_t idx = 0;; ++idx)
  {
    const testnode::chain_output *o = chain.output(0, idx);
    if (o == nullptr)
      throw std::runtime_error("no spare output");
    if (used.count(idx) == 0)
    {
      std::memcpy(out.stranger.dest.bytes, &o->key, 32);
      out.stranger.mask = o->commitment;
      break;
    }
  }
  out.hf_version = chain.version_at(chain.height() - 1);
  return out;
}
}  // namespace

const ringct_txs &shared_txs()
{
  static const ringct_txs txs = build();
  return txs;
}

cryptonote::transaction copy_tx(std::size_t i)
{
  cryptonote::transaction tx = shared_txs().txs.at(i);
  // Without this, a copy altered by a test could still report the hash of the shared original.
  tx.invalidate_hashes();
  return tx;
}
}  // namespace leaves

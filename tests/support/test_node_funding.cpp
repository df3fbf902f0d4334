// What funds a sent deposit, read from the node's own chain: amount-0
// outputs, whether they may be spent at the top, and the key images the
// chain spent.
#include "support/test_node_funding.h"

#include <memory>
#include <unordered_set>
#include <variant>

namespace testnode
{
cryptonote::twem_staking::funding_ledger funding_ledger_of(const chain_view &chain)
{
  auto spent = std::make_shared<std::unordered_set<crypto::key_image>>();
  for (std::uint64_t h = 0; h < chain.height(); ++h)
    for (const cryptonote::transaction &tx : chain.block_at(h).txs)
      for (const cryptonote::txin_v &in : tx.vin)
        if (const auto *key = std::get_if<cryptonote::txin_to_key>(&in))
          spent->insert(key->k_image);
  const std::uint64_t height = chain.height();

  cryptonote::twem_staking::funding_ledger ledger;
  ledger.read_output = [&chain, height](std::uint64_t i, cryptonote::twem_staking::funding_output &out) {
    const chain_output *o = chain.output(0, i);
    if (o == nullptr)
      return false;
    out.key = o->key;
    out.commitment = o->commitment;
    // The node's own "/get_outs.bin" rule, so that it never refuses a ring it
    // handed out: 10 blocks on, unlock times (the miner's 60 blocks) aside.
    // Stakes are kept under an amount of their own: no index here names one.
    out.unlocked = o->height + cryptonote::config::CRYPTONOTE_DEFAULT_TX_SPENDABLE_AGE <= height;
    out.staked = false;
    return true;
  };
  ledger.key_image_spent = [spent](const crypto::key_image &image) { return spent->count(image) != 0; };
  return ledger;
}
} // namespace testnode

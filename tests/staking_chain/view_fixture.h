// The in-memory chain store filled from the builder's chain, as the chain
// store would hold it.
#pragma once

#include "support/chain_builder.h"
#include "support/memory_store.h"

namespace chainfix
{
inline void fill(chaintest::memory_store &store, const testnode::chain_builder &chain, std::uint64_t from = 0)
{
  for (std::uint64_t h = from; h < chain.height(); ++h)
  {
    const testnode::chain_block &b = chain.block_at(h);
    store.add_block(b.blk);
    store.set_hard_fork_version(h, b.blk.major_version);
    store.store_transaction(b.blk.miner_tx, h);
    for (const cryptonote::transaction &tx : b.txs)
      store.store_transaction(tx, h);
  }
}
}  // namespace chainfix

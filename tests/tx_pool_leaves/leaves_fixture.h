// Real RingCT transactions on a synthetic chain, with the ring members each
// input references, built once for the whole program.
#pragma once

#include <vector>

#include "cryptonote_basic/cryptonote_basic.h"
#include "ringct/rctTypes.h"

namespace leaves
{
struct ringct_txs
{
  // Type-6 transfers as a node parses them: from their blobs, expanded.
  std::vector<cryptonote::transaction> txs;
  // Per transaction, one ring of (output key, commitment) per input.
  std::vector<rct::ctkeyM> rings;
  // The fork version of the chain's top block.
  std::uint8_t hf_version = 0;
  // An output of the chain that no ring above holds.
  rct::ctkey stranger{};
};

const ringct_txs &shared_txs();
// A copy of transaction i, caches of hash and size cleared.
cryptonote::transaction copy_tx(std::size_t i);
}  // namespace leaves

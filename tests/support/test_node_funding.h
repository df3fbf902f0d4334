// The funding ledger of a deposit over a chain the test node serves.
#pragma once

#include "cryptonote_core/staking/twem_staking_funding.h"
#include "support/chain_builder.h"

namespace testnode
{
// Reads the chain as it stands now; the chain must outlive the ledger and not
// grow while it is used. An output is unlocked 10 blocks on, as the node's
// "/get_outs.bin" says (unlock times are not read).
cryptonote::twem_staking::funding_ledger funding_ledger_of(const chain_view &chain);
} // namespace testnode

// The node's output histogram over a chain_view: per amount class, how many
// outputs the chain holds, how many are unlocked and how many are recent.
#pragma once

#include "rpc/core_rpc_json_commands.h"
#include "support/chain_builder.h"

namespace testnode
{
// Fills resp.histogram for req: the listed amounts, or every amount class on
// the chain when none is listed; an entry goes out when its count (of
// unlocked outputs when req.unlocked) lies within [min_count, max_count],
// max_count 0 meaning no upper bound.
void output_histogram(const chain_view &chain, const cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM::request &req,
                      cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM::response &resp);
}  // namespace testnode

/*
 * Builds histogram entries by walking a chain_view's outputs one index at a time. The amounts come
 * from the request or, when it lists none, from a scan of every block's transactions. Each
 * amount's totals are then tested against the request's bounds before its entry is appended to the
 * response.
 */
#include "support/test_node_histogram.h"

#include <set>
#include <variant>

namespace testnode
{
namespace
{
// The amount classes the chain holds: clear amounts of version-1
// transactions, 0 for everything else; stakes are left out.
std::set<std::uint64_t> amount_classes(const chain_view &chain)
{
  // The set drops duplicates and sorts, so a request without amounts gets its entries in ascending
  // order.
  std::set<std::uint64_t> classes;
  const auto add = [&classes](const cryptonote::transaction &tx) {
    for (const cryptonote::tx_out &out : tx.vout)
      if (!std::holds_alternative<cryptonote::txout_to_stake>(out.target))
        classes.insert(tx.version == 1 ? out.amount : 0);
  };
  for (std::uint64_t h = 0; h < chain.height(); ++h)
  {
    const chain_block &b = chain.block_at(h);
    add(b.blk.miner_tx);
    for (const cryptonote::transaction &tx : b.txs)
      add(tx);
  }
  return classes;
}
}  // namespace

void output_histogram(const chain_view &chain, const cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM::request &req,
                      cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM::response &resp)
{
  const std::uint64_t height = chain.height();
  std::vector<std::uint64_t> amounts = req.amounts;
  if (amounts.empty())
  {
    const std::set<std::uint64_t> classes = amount_classes(chain);
    amounts.assign(classes.begin(), classes.end());
  }
  for (const std::uint64_t amount : amounts)
  {
    cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM::entry e;
    e.amount = amount;
    // Indices run from 0 without a gap, so the first null ends the amount.
    for (std::uint64_t i = 0;; ++i)
    {
      const chain_output *o = chain.output(amount, i);
      if (!o)
        break;
      ++e.total_instances;
      // With a spendable age of 10 and height 100, an output at height 90 is unlocked and one at
      // 91 is not.
      if (o->height + cryptonote::config::CRYPTONOTE_DEFAULT_TX_SPENDABLE_AGE <= height)
        ++e.unlocked_instances;
      // A cutoff of 0 turns the recent count off.
      if (req.recent_cutoff && chain.block_at(o->height).blk.timestamp >= req.recent_cutoff)
        ++e.recent_instances;
    }
    const std::uint64_t count = req.unlocked ? e.unlocked_instances : e.total_instances;
    // A listed amount without outputs still gets an entry when min_count is 0.
    if (count >= req.min_count && (!req.max_count || count <= req.max_count))
      resp.histogram.push_back(e);
  }
}
}  // namespace testnode

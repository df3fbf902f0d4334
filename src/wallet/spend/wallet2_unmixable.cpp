// Unmixable outputs: pre-RingCT amounts too rare on the chain to hide among
// decoys, found from the node's output histogram, listed, frozen or swept.
#include <algorithm>
#include <mutex>
#include <set>

#include "logging/log.h"
#include "rpc/core_rpc_invoke.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// Splits the wallet's spendable outputs by whether the node's histogram lists their amount. One
// shared routine sends the request, checks status and cost, and turns the reply into a predicate
// that select_available_outputs runs over m_transfers; the mixable and unmixable selectors only
// fix its flags. Results are indices into m_transfers, so they hold only while that vector keeps
// its order. Freezing and sweeping both start from the unmixable list, while the RingCT count
// sends its own request.
constexpr const char *CORE_RPC_STATUS_OK = "OK";
// Credits the node asks for the whole histogram, and per listed amount.
constexpr double whole_histogram_cost = 5000000.0;
// Three listed amounts are costed at 75000 credits; the whole histogram is costed like 200
// amounts.
constexpr double histogram_cost_per_amount = 25000.0;
} // namespace

std::vector<std::uint64_t> wallet2::get_unspent_amounts_vector(bool strict) const
{
  // The set drops duplicates and sorts ascending. RingCT outputs all collapse into the single
  // amount 0, since their real amounts are hidden on chain.
  std::set<std::uint64_t> set;
  for (const transfer_details &td : m_transfers)
    if (!is_spent(td, strict) && !td.m_frozen)
      set.insert(td.is_rct() ? 0 : td.amount());
  return {set.begin(), set.end()};
}

std::vector<std::size_t> wallet2::select_available_outputs(const std::function<bool(const transfer_details &td)> &f)
{
  std::vector<std::size_t> outputs;
  for (std::size_t n = 0; n < m_transfers.size(); ++n)
  {
    const transfer_details &td = m_transfers[n];
    // Outputs with a partial key image are passed over like spent or frozen ones, before the
    // unlock test and the caller's predicate run.
    if (td.m_spent || td.m_frozen || td.m_key_image_partial)
      continue;
    if (!is_transfer_unlocked(td) || !f(td))
      continue;
    outputs.push_back(n);
  }
  return outputs;
}

std::vector<std::size_t> wallet2::select_available_outputs_from_histogram(std::uint64_t count, bool atleast,
                                                                          bool unlocked, bool allow_rct,
                                                                          bool only_own_amounts)
{
  cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM::request req_t{};
  cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM::response resp_t{};
  // An empty list requests every amount, so a node that is not trusted learns the wallet's amounts
  // only when the caller sets only_own_amounts.
  if (is_trusted_daemon() || only_own_amounts)
    req_t.amounts = get_unspent_amounts_vector(false);
  // Without this exit a wallet with nothing unspent would send an empty list and get the whole
  // histogram.
  if (only_own_amounts && req_t.amounts.empty())
    return {};
  req_t.min_count = count;
  req_t.max_count = 0;
  req_t.unlocked = unlocked;
  req_t.recent_cutoff = 0;
  {
    paid_node_call paid = paid_call(req_t.client);
    hoxa::json_rpc::error error;
    const bool r = hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "get_output_histogram", req_t, resp_t, error,
                                                         *m_http_client, cryptonote::rpc_timeouts::standard, "POST",
                                                         "0");
    throw_on_rpc_response_error(r, error, resp_t.status, "get_output_histogram");
    THROW_WALLET_EXCEPTION_IF(resp_t.status != CORE_RPC_STATUS_OK, error::get_histogram_error, resp_t.status);
    paid.check_cost("get_output_histogram", resp_t.credits,
                    req_t.amounts.empty() ? whole_histogram_cost
                                          : histogram_cost_per_amount * static_cast<double>(req_t.amounts.size()));
  }

  // An amount counts as mixable when the node returned an entry for it under min_count. With own
  // amounts 5 and 7 and a reply listing 7, atleast selects the outputs of 7 and its opposite those
  // of 5.
  std::set<std::uint64_t> mixable;
  for (const auto &entry : resp_t.histogram)
    mixable.insert(entry.amount);
  return select_available_outputs([&mixable, atleast, allow_rct](const transfer_details &td) {
    if (!allow_rct && td.is_rct())
      return false;
    const std::uint64_t amount = td.is_rct() ? 0 : td.amount();
    const bool found = mixable.count(amount) != 0;
    return atleast ? found : !found;
  });
}

std::vector<std::size_t> wallet2::select_available_unmixable_outputs()
{
  return select_available_outputs_from_histogram(get_min_ring_size(), false, true, false, true);
}

std::vector<std::size_t> wallet2::select_available_mixable_outputs()
{
  return select_available_outputs_from_histogram(get_min_ring_size(), true, true, true, false);
}

void wallet2::discard_unmixable_outputs()
{
  // The index list is complete before the first freeze, so the loop does not depend on flags it
  // changes.
  for (const std::size_t idx : select_available_unmixable_outputs())
    freeze(idx);
}

std::vector<wallet2::pending_tx> wallet2::create_unmixable_sweep_transactions()
{
  const std::uint64_t base_fee = get_base_fee(1);
  const std::vector<std::size_t> unmixable_outputs = select_available_unmixable_outputs();
  if (unmixable_outputs.empty())
    return {};

  std::vector<std::size_t> unmixable_transfer_outputs, unmixable_dust_outputs;
  // The comparison is strict: at a base fee of 1000, an output of 999 is dust and one of 1000 is a
  // transfer output.
  for (const std::size_t n : unmixable_outputs)
    (m_transfers[n].amount() < base_fee ? unmixable_dust_outputs : unmixable_transfer_outputs).push_back(n);

  // The sweep pays the wallet's own main address.
  return create_transactions_from(m_account.get_keys().m_account_address, false, 1, std::move(unmixable_transfer_outputs),
                                  std::move(unmixable_dust_outputs), 0, 1, {}, true);
}

std::uint64_t wallet2::get_num_rct_outputs()
{
  cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM::request req_t{};
  cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM::response resp_t{};
  // RingCT outputs are filed under amount 0, so this one entry counts them all.
  req_t.amounts.push_back(0);
  req_t.min_count = 0;
  req_t.max_count = 0;
  req_t.unlocked = true;
  req_t.recent_cutoff = 0;
  paid_node_call paid = paid_call(req_t.client);
  hoxa::json_rpc::error error;
  const bool r = hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "get_output_histogram", req_t, resp_t, error,
                                                       *m_http_client, cryptonote::rpc_timeouts::standard, "POST",
                                                       "0");
  throw_on_rpc_response_error(r, error, resp_t.status, "get_output_histogram");
  THROW_WALLET_EXCEPTION_IF(resp_t.status != CORE_RPC_STATUS_OK, error::get_histogram_error, resp_t.status);
  // Must come before the reads of histogram[0], which an empty reply would not have.
  THROW_WALLET_EXCEPTION_IF(resp_t.histogram.size() != 1, error::get_histogram_error, "Expected exactly one response");
  THROW_WALLET_EXCEPTION_IF(resp_t.histogram[0].amount != 0, error::get_histogram_error, "Expected 0 amount");
  paid.check_cost("get_output_histogram", resp_t.credits, histogram_cost_per_amount);
  return resp_t.histogram[0].total_instances;
}
} // namespace tools

// The chain's RingCT output distribution, as the decoy picker reads it.
#include "logging/log.h"
#include "rpc/core_rpc_invoke.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
constexpr double distribution_cost = 20;
} // namespace

bool wallet2::get_rct_distribution(std::uint64_t &start_height, std::vector<std::uint64_t> &distribution)
{
  MLOG_DEBUG(category, "Requesting rct distribution");
  cryptonote::COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::request req{};
  cryptonote::COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::response res{};
  req.amounts.push_back(0);
  req.from_height = 0;
  req.to_height = 0;
  req.cumulative = false;
  req.binary = true;
  req.compress = true;
  try
  {
    paid_node_call paid = paid_call(req.client);
    const bool r = hoxa::net_utils::invoke_http_bin("/get_output_distribution.bin", req, res, *m_http_client,
                                                    cryptonote::rpc_timeouts::standard, "POST");
    throw_on_rpc_response_error(r, {}, res.status, "/get_output_distribution.bin");
    THROW_WALLET_EXCEPTION_IF(res.status != "OK", error::wallet_generic_rpc_error, "/get_output_distribution.bin",
                              res.status);
    paid.check_cost("/get_output_distribution.bin", res.credits, distribution_cost);
  }
  catch (...)
  {
    return false;
  }
  if (res.distributions.size() != 1)
  {
    MLOG_WARNING(category, "Failed to request output distribution: not the expected single result");
    return false;
  }
  if (res.distributions[0].amount != 0)
  {
    MLOG_WARNING(category, "Failed to request output distribution: results are not for amount 0");
    return false;
  }
  std::vector<std::uint64_t> &counts = res.distributions[0].distribution;
  for (std::size_t i = 1; i < counts.size(); ++i)
    counts[i] += counts[i - 1];
  start_height = res.distributions[0].start_height;
  distribution = std::move(counts);
  return true;
}
} // namespace tools

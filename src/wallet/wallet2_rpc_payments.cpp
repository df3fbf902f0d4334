/*
 * Signs with the wallet's RPC client secret key, and checks the credits a paid call used against
 * its expected cost, using the wallet's own payment state.
 */
#include "rpc/rpc_payment_signature.h"
#include "wallet/wallet2.h"

namespace tools
{
std::string wallet2::get_client_signature() const
{
  return cryptonote::make_rpc_payment_signature(m_rpc_client_secret_key);
}

void wallet2::check_rpc_cost(const char *call, std::uint64_t post_call_credits, std::uint64_t pre_call_credits,
                             double expected_cost)
{
  // The qualifier is needed: unqualified, the name would find this member, which takes no state
  // argument.
  tools::check_rpc_cost(m_rpc_payment_state, call, post_call_credits, pre_call_credits, expected_cost);
}
} // namespace tools

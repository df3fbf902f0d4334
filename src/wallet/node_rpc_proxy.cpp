/*
 * Binds the proxy to an HTTP client, payment state and mutex that it holds by reference and that
 * must outlive it, and zeroes the cached figures without touching the client key or the offline
 * flag.
 */
#include "wallet/node_rpc_proxy.h"

namespace tools
{
NodeRPCProxy::NodeRPCProxy(hoxa::net_utils::http::abstract_http_client &http_client,
                           rpc_payment_state_t &rpc_payment_state, std::recursive_mutex &mutex)
    : m_http_client(http_client), m_rpc_payment_state(rpc_payment_state), m_daemon_rpc_mutex(mutex)
{
  invalidate();
}

void NodeRPCProxy::invalidate()
{
  m_height = 0;
  m_target_height = 0;
  m_block_weight_limit = 0;
  m_adjusted_time = 0;
  m_rpc_version = 0;
  m_get_info_time = 0;
  m_height_time = 0;
}

void NodeRPCProxy::set_client_secret_key(const crypto::secret_key &key) { m_client_id_secret_key = key; }
} // namespace tools
